#pragma once

#include "Base/WorkerPool.h"

#include <algorithm>
#include <span>

namespace lumivar::sender {

/// Spreads the items over the cores, `perTask` neighbours at a time, so that a handful wakes no other thread.
template <class Item, class Work>
void forEachInParallel(std::span<const Item> items, std::size_t perTask, Work work) {
    WorkerPool::shared().forEach((items.size() + perTask - 1) / perTask, [&](std::size_t task) {
        const std::size_t first = task * perTask;
        for (const Item& item : items.subspan(first, std::min(perTask, items.size() - first)))
            work(item);
    });
}

} // namespace lumivar::sender

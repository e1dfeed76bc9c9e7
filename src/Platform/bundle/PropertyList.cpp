#include "Platform/bundle/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>
#include <type_traits>

namespace lumivar::platform {
namespace {

/// libplist recurses once for each level of nesting, so the size of its input is what bounds its stack.
constexpr std::size_t maxBytes = 64 * 1024;

template <class Type>
using Allocated = std::unique_ptr<Type, decltype(&std::free)>;

std::optional<PropertyList::Value> valueOf(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: return std::string(plist_get_string_ptr(node, nullptr));
    case PLIST_BOOLEAN: return plist_bool_val_is_true(node) != 0;
    case PLIST_UINT: {
        std::uint64_t number = 0;
        plist_get_uint_val(node, &number);
        return static_cast<std::int64_t>(number);
    }
    default: return std::nullopt;
    }
}

/// libplist 2.6 also tells which format it found, through a fourth argument that may be null; earlier versions take
/// three. Parse is the library's own function, so that only the call that it takes is compiled.
template <class Parse>
plist_t parsed(Parse parse, std::string_view contents) {
    plist_t root = nullptr;
    const auto size = static_cast<std::uint32_t>(contents.size());
    if constexpr (std::is_invocable_v<Parse, const char*, std::uint32_t, plist_t*>)
        parse(contents.data(), size, &root);
    else
        parse(contents.data(), size, &root, nullptr);
    return root;
}

} // namespace

std::optional<PropertyList> PropertyList::parse(std::string_view contents) {
    if (contents.size() > maxBytes) return std::nullopt;
    const std::unique_ptr<void, decltype(&plist_free)> root(parsed(plist_from_memory, contents), plist_free);
    if (plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;

    plist_dict_iter made = nullptr;
    plist_dict_new_iter(root.get(), &made);
    const Allocated<void> iterator(made, std::free);
    PropertyList list;
    for (;;) {
        char* name = nullptr;
        plist_t node = nullptr;
        plist_dict_next_item(root.get(), iterator.get(), &name, &node);
        const Allocated<char> key(name, std::free);
        if (!node) return list;
        if (auto value = valueOf(node)) list.values_.emplace(key.get(), std::move(*value));
    }
}

} // namespace lumivar::platform

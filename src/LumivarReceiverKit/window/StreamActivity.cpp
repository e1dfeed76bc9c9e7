/*
 * Trades two power holds against each other: one keeps the display awake during a stream, the
 * other keeps only the system up while the panel sleeps.
 */
#include "LumivarReceiverKit/window/StreamActivity.h"

#include "LumivarCore/services/Product.h"

namespace lumivar::receiver {

namespace {

/// Lets the picture fade to black first.
constexpr Duration panelSleepDelay = 600ms;

} // namespace

void StreamActivity::keepLit() {
    if (!awake_) {
        power_.declareUserActivity(Product::name() + " stream");
        awake_ = power_.keepDisplayAwake("Showing a " + Product::name() + " stream");
    }
    keptUp_.release();
    panelSleep_.cancel();
}

void StreamActivity::sleepPanel() {
    // Taken before the display hold goes, so that there is no gap between the two.
    keptUp_ = power_.keepSystemAwake("The " + Product::name() + " sender's display sleeps");
    awake_.reset();
    panelSleep_ = main_.after(panelSleepDelay, [this] { power_.sleepDisplays(); });
}

void StreamActivity::end() {
    awake_.reset();
    keptUp_.release();
    panelSleep_.cancel();
}

} // namespace lumivar::receiver

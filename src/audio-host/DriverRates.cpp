/*
 * Answers rate requests from a socket by passing each to the driver that publishes the named
 * device. Lookup and driver call share one sync block on the queue, so no publishing there can
 * come between them.
 */
#include "audio-host/DriverRates.h"

namespace lumivar::audiohost {

DriverRates::DriverRates(const platform::Path& socket, const std::vector<std::unique_ptr<LoadedDriver>>& drivers,
                         QueueRef queue)
    : drivers_(drivers), queue_(std::move(queue)),
      server_(socket, {.rate =
                           [this](const std::string& uid) {
                               std::optional<int> rate;
                               // The handler waits for the block, which may therefore write to the
                               // local by reference; an unknown device leaves it empty.
                               queue_->sync([&] {
                                   if (const LoadedDriver* driver = driverOf(uid)) rate = driver->rate(uid);
                               });
                               return rate;
                           },
                       .setRate =
                           [this](const std::string& uid, int rate) {
                               bool done = false;
                               queue_->sync([&] {
                                   if (LoadedDriver* driver = driverOf(uid)) done = driver->setRate(uid, rate);
                               });
                               return done;
                           }}) {}

LoadedDriver* DriverRates::driverOf(const std::string& uid) const {
    // Should two drivers publish the same UID, the one loaded first answers.
    for (const auto& driver : drivers_)
        if (driver->publishes(uid)) return driver.get();
    return nullptr;
}

} // namespace lumivar::audiohost

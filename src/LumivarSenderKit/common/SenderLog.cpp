/*
 * Routes messages to the system log and, while a process-wide switch is on, to the log file.
 */
#include "LumivarSenderKit/common/SenderLog.h"

#include "Base/Log.h"
#include "LumivarCore/services/Product.h"
#include "Platform/journal/Journal.h"

#include <atomic>
#include <string>

namespace lumivar::sender {
namespace {

// Atomic because any thread may read it while another switches it.
std::atomic<bool> statisticsOn = false;

} // namespace

bool logStats() {
    return statisticsOn;
}

void setLogStats(bool on) {
    statisticsOn = on;
}

void senderLog(std::string_view text) {
    platform::systemLog(Product::senderID(), "session", text);
    logDetail(text);
}

void logDetail(std::string_view text) {
    if (logStats()) logLine(std::string("[sender] ").append(text));
}

} // namespace lumivar::sender

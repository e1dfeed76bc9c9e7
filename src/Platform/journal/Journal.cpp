#include "Platform/journal/Journal.h"

#include "Base/Log.h"

// The place in the source would always be this file.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

namespace lumivar::platform {

void systemLog(const std::string& subsystem, const std::string& category, std::string_view line) {
    sd_journal_send("MESSAGE=%s", printable(line).c_str(), "PRIORITY=%d", LOG_NOTICE, "SYSLOG_IDENTIFIER=%s",
                    subsystem.c_str(), "CATEGORY=%s", category.c_str(), nullptr);
}

} // namespace lumivar::platform

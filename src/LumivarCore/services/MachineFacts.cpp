/*
 * Answers which machine and system this is, in words fit to show to people. The model identifier,
 * the computer's name and the system's name come from the platform layer. The identifier is asked
 * for anew at each call, while the two names are read once and kept for the life of the process.
 * `MacModels::name` stands apart from these: it searches a fixed table for whatever identifier it
 * is given, so it serves for another machine's model as well as for this one's.
 */
#include "LumivarCore/services/MachineFacts.h"

#include "Platform/machine/Machine.h"

#include <string_view>
#include <utility>

namespace lumivar {
namespace {

// Pairs of model identifier and marketing name, grouped by family and not sorted, since the search
// takes the first exact match from the top. An identifier should stand here once, as a second row
// for it would never be reached. A marketing name may repeat: "iMac21,1" and "iMac21,2" share one.
// Where an identifier covers several models the name says so, as for "iMac15,1". The prefix does
// not tell the family: "Mac15,4" is an iMac, "Mac15,12" a MacBook Air and "Mac15,3" a MacBook Pro,
// so the whole identifier has to be compared.
constexpr std::pair<std::string_view, std::string_view> marketingNames[] = {
    {"iMac13,1", "iMac (21.5-inch, Late 2012)"},
    {"iMac13,2", "iMac (27-inch, Late 2012)"},
    {"iMac13,3", "iMac (21.5-inch, Early 2013)"},
    {"iMac14,1", "iMac (21.5-inch, Late 2013)"},
    {"iMac14,3", "iMac (21.5-inch, Late 2013)"},
    {"iMac14,2", "iMac (27-inch, Late 2013)"},
    {"iMac14,4", "iMac (21.5-inch, Mid 2014)"},
    {"iMac15,1", "iMac (Retina 5K, 27-inch, Late 2014 or Mid 2015)"},
    {"iMac16,1", "iMac (21.5-inch, Late 2015)"},
    {"iMac16,2", "iMac (Retina 4K, 21.5-inch, Late 2015)"},
    {"iMac17,1", "iMac (Retina 5K, 27-inch, Late 2015)"},
    {"iMac18,1", "iMac (21.5-inch, 2017)"},
    {"iMac18,2", "iMac (Retina 4K, 21.5-inch, 2017)"},
    {"iMac18,3", "iMac (Retina 5K, 27-inch, 2017)"},
    {"iMac19,1", "iMac (Retina 5K, 27-inch, 2019)"},
    {"iMac19,2", "iMac (Retina 4K, 21.5-inch, 2019)"},
    {"iMac20,1", "iMac (Retina 5K, 27-inch, 2020)"},
    {"iMac20,2", "iMac (Retina 5K, 27-inch, 2020)"},
    {"iMac21,1", "iMac (24-inch, M1, 2021)"},
    {"iMac21,2", "iMac (24-inch, M1, 2021)"},
    {"Mac15,4", "iMac (24-inch, M3, 2023)"},
    {"Mac15,5", "iMac (24-inch, M3, 2023)"},
    {"Mac16,2", "iMac (24-inch, M4, 2024)"},
    {"Mac16,3", "iMac (24-inch, M4, 2024)"},
    {"iMacPro1,1", "iMac Pro (Retina 5K, 27-inch, Late 2017)"},
    {"MacBook8,1", "MacBook (Retina, 12-inch, Early 2015)"},
    {"MacBook9,1", "MacBook (Retina, 12-inch, Early 2016)"},
    {"MacBook10,1", "MacBook (Retina, 12-inch, 2017)"},
    {"Mac17,5", "MacBook Neo"},
    {"MacBookAir5,1", "MacBook Air (11-inch, Mid 2012)"},
    {"MacBookAir5,2", "MacBook Air (13-inch, Mid 2012)"},
    {"MacBookAir6,1", "MacBook Air (11-inch, Mid 2013 or Early 2014)"},
    {"MacBookAir6,2", "MacBook Air (13-inch, Mid 2013 or Early 2014)"},
    {"MacBookAir7,1", "MacBook Air (11-inch, Early 2015)"},
    {"MacBookAir7,2", "MacBook Air (13-inch, Early 2015 or 2017)"},
    {"MacBookAir8,1", "MacBook Air (Retina, 13-inch, 2018)"},
    {"MacBookAir8,2", "MacBook Air (Retina, 13-inch, 2019)"},
    {"MacBookAir9,1", "MacBook Air (Retina, 13-inch, 2020)"},
    {"MacBookAir10,1", "MacBook Air (M1, 2020)"},
    {"Mac14,2", "MacBook Air (M2, 2022)"},
    {"Mac14,15", "MacBook Air (15-inch, M2, 2023)"},
    {"Mac15,12", "MacBook Air (13-inch, M3, 2024)"},
    {"Mac15,13", "MacBook Air (15-inch, M3, 2024)"},
    {"Mac16,12", "MacBook Air (13-inch, M4, 2025)"},
    {"Mac16,13", "MacBook Air (15-inch, M4, 2025)"},
    {"Mac17,3", "MacBook Air (13-inch, M5)"},
    {"Mac17,4", "MacBook Air (15-inch, M5)"},
    {"MacBookPro9,1", "MacBook Pro (15-inch, Mid 2012)"},
    {"MacBookPro9,2", "MacBook Pro (13-inch, Mid 2012)"},
    {"MacBookPro10,1", "MacBook Pro (Retina, 15-inch, Mid 2012 or Early 2013)"},
    {"MacBookPro10,2", "MacBook Pro (Retina, 13-inch, Late 2012 or Early 2013)"},
    {"MacBookPro11,1", "MacBook Pro (Retina, 13-inch, Late 2013 or Mid 2014)"},
    {"MacBookPro11,2", "MacBook Pro (Retina, 15-inch, Late 2013 or Mid 2014)"},
    {"MacBookPro11,3", "MacBook Pro (Retina, 15-inch, Late 2013 or Mid 2014)"},
    {"MacBookPro11,4", "MacBook Pro (Retina, 15-inch, Mid 2015)"},
    {"MacBookPro11,5", "MacBook Pro (Retina, 15-inch, Mid 2015)"},
    {"MacBookPro12,1", "MacBook Pro (Retina, 13-inch, Early 2015)"},
    {"MacBookPro13,1", "MacBook Pro (13-inch, 2016)"},
    {"MacBookPro13,2", "MacBook Pro (13-inch, 2016)"},
    {"MacBookPro13,3", "MacBook Pro (15-inch, 2016)"},
    {"MacBookPro14,1", "MacBook Pro (13-inch, 2017)"},
    {"MacBookPro14,2", "MacBook Pro (13-inch, 2017)"},
    {"MacBookPro14,3", "MacBook Pro (15-inch, 2017)"},
    {"MacBookPro15,1", "MacBook Pro (15-inch, 2018 or 2019)"},
    {"MacBookPro15,2", "MacBook Pro (13-inch, 2018 or 2019)"},
    {"MacBookPro15,3", "MacBook Pro (15-inch, 2019)"},
    {"MacBookPro15,4", "MacBook Pro (13-inch, 2019)"},
    {"MacBookPro16,1", "MacBook Pro (16-inch, 2019)"},
    {"MacBookPro16,4", "MacBook Pro (16-inch, 2019)"},
    {"MacBookPro16,2", "MacBook Pro (13-inch, 2020)"},
    {"MacBookPro16,3", "MacBook Pro (13-inch, 2020)"},
    {"MacBookPro17,1", "MacBook Pro (13-inch, M1, 2020)"},
    {"MacBookPro18,1", "MacBook Pro (16-inch, 2021)"},
    {"MacBookPro18,2", "MacBook Pro (16-inch, 2021)"},
    {"MacBookPro18,3", "MacBook Pro (14-inch, 2021)"},
    {"MacBookPro18,4", "MacBook Pro (14-inch, 2021)"},
    {"Mac14,7", "MacBook Pro (13-inch, M2, 2022)"},
    {"Mac14,5", "MacBook Pro (14-inch, 2023)"},
    {"Mac14,9", "MacBook Pro (14-inch, 2023)"},
    {"Mac14,6", "MacBook Pro (16-inch, 2023)"},
    {"Mac14,10", "MacBook Pro (16-inch, 2023)"},
    {"Mac15,3", "MacBook Pro (14-inch, Nov 2023)"},
    {"Mac15,6", "MacBook Pro (14-inch, Nov 2023)"},
    {"Mac15,8", "MacBook Pro (14-inch, Nov 2023)"},
    {"Mac15,7", "MacBook Pro (16-inch, Nov 2023)"},
    {"Mac15,9", "MacBook Pro (16-inch, Nov 2023)"},
    {"Mac15,11", "MacBook Pro (16-inch, Nov 2023)"},
    {"Mac16,1", "MacBook Pro (14-inch, 2024)"},
    {"Mac16,6", "MacBook Pro (14-inch, 2024)"},
    {"Mac16,8", "MacBook Pro (14-inch, 2024)"},
    {"Mac16,5", "MacBook Pro (16-inch, 2024)"},
    {"Mac16,7", "MacBook Pro (16-inch, 2024)"},
    {"Mac17,2", "MacBook Pro (14-inch, M5)"},
    {"Mac17,7", "MacBook Pro (14-inch, M5 Pro or M5 Max)"},
    {"Mac17,9", "MacBook Pro (14-inch, M5 Pro or M5 Max)"},
    {"Mac17,6", "MacBook Pro (16-inch, M5 Pro or M5 Max)"},
    {"Mac17,8", "MacBook Pro (16-inch, M5 Pro or M5 Max)"},
    {"Macmini6,1", "Mac mini (Late 2012)"},
    {"Macmini6,2", "Mac mini (Late 2012)"},
    {"Macmini7,1", "Mac mini (Late 2014)"},
    {"Macmini8,1", "Mac mini (2018)"},
    {"Macmini9,1", "Mac mini (M1, 2020)"},
    {"Mac14,3", "Mac mini (2023)"},
    {"Mac14,12", "Mac mini (2023)"},
    {"Mac16,10", "Mac mini (2024)"},
    {"Mac16,11", "Mac mini (2024)"},
    {"Mac17,16", "Mac mini (M6 or M5 Pro)"},
    {"Mac18,5", "Mac mini (M6 or M5 Pro)"},
    {"Mac13,1", "Mac Studio (2022)"},
    {"Mac13,2", "Mac Studio (2022)"},
    {"Mac14,13", "Mac Studio (2023)"},
    {"Mac14,14", "Mac Studio (2023)"},
    {"Mac15,14", "Mac Studio (2025)"},
    {"Mac16,9", "Mac Studio (2025)"},
    {"Mac17,14", "Mac Studio"},
    {"Mac17,15", "Mac Studio"},
    {"MacPro6,1", "Mac Pro (Late 2013)"},
    {"MacPro7,1", "Mac Pro (2019)"},
    {"Mac14,8", "Mac Pro (2023)"},
};

} // namespace

std::string HardwareModel::identifier() {
    return platform::modelIdentifier();
}

const std::string& ComputerName::current() {
    // The static is set on the first call, and the language lets only one thread set it while
    // others wait. Later calls return a reference to the same string, so a computer renamed while
    // the app runs keeps its old name here until the next start. If the platform gives no name,
    // "Mac" takes its place and stays for the rest of the run too.
    static const std::string name = platform::computerName().value_or("Mac");
    return name;
}

const std::string& SystemName::current() {
    // Kept in the same way, but without a fallback of its own: callers get what the platform
    // answered the first time.
    static const std::string name = platform::systemName();
    return name;
}

// Compares whole identifiers, including case and comma, so "Mac14,1" does not match the row for
// "Mac14,15". The result is a copy that belongs to the caller. A new model needs only a new row in
// the table.
std::string MacModels::name(const std::string& identifier) {
    for (const auto& [model, name] : marketingNames)
        if (model == identifier) return std::string(name);
    // A model that the table does not know is thus shown by its raw identifier, and an empty
    // identifier comes back empty.
    return identifier;
}

} // namespace lumivar

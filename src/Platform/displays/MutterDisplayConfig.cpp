/*
 * Reads and changes the compositor's monitor layout over the session bus. read() asks for the
 * current state and unpacks the reply in the order of its signature; applyTemporarily() packs new
 * placements together with the serial of the state they were based on. Both block the caller until
 * an answer or a timeout, and throw DisplayError on failure. Change signals come through a
 * separate Bus object on the given queue and carry no state onward, so a listener has to read
 * again.
 */
#include "Platform/displays/MutterDisplayConfig.h"

#include "Platform/displays/Displays.h"

#include <systemd/sd-bus.h>

#include <chrono>

namespace lumivar::platform {
namespace {

constexpr BusObject displayConfig{"org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                                  "org.gnome.Mutter.DisplayConfig"};
/// Applied at once and kept only in memory, without the confirmation that a stored change asks for.
constexpr std::uint32_t temporaryMethod = 1;
// Kept in microseconds, the unit sd_bus_call expects. It bounds how long a call can hold up its
// thread.
constexpr std::chrono::microseconds answerTimeout = std::chrono::seconds(2);

/// Reads an sd-bus message, turning every failure into a `DisplayError`.
class Reader {
public:
    explicit Reader(sd_bus_message* message) : message_(message) {}

    // sd-bus reports errors as negative numbers; 0 and above are results, which enter() tells
    // apart.
    void check(int result) const {
        if (result < 0) throw DisplayError("the compositor's display layout could not be read");
    }
    // False means that the surrounding array has no more elements, which is what ends the loops
    // over this. A container of another type than the one asked for throws.
    bool enter(char type, const char* contents) {
        const int result = sd_bus_message_enter_container(message_, type, contents);
        check(result);
        return result > 0;
    }
    void exit() { check(sd_bus_message_exit_container(message_)); }
    // `Value` must be exactly what sd-bus writes for the type: a "b" fills an int, so reading it
    // into a bool would write past it.
    template <class Value>
    Value read(const char* type) {
        Value value{};
        check(sd_bus_message_read(message_, type, &value));
        return value;
    }
    // sd-bus hands out a pointer into the message; the copy lets the text outlive it.
    std::string text() { return read<const char*>("s"); }
    void skip(const char* type) { check(sd_bus_message_skip(message_, type)); }

    /// Calls `each` with the name of every entry of an a{sv}; it reads the value's variant or leaves it.
    template <class Each>
    void properties(Each each) {
        enter('a', "{sv}");
        while (enter('e', "sv")) {
            const std::string name = text();
            char type = 0;
            const char* contents = nullptr;
            // A variant can be entered only with its content's signature, which differs from entry
            // to entry and so is looked up first.
            check(sd_bus_message_peek_type(message_, &type, &contents));
            enter('v', contents);
            // `each` must either read the whole value and return true, or read nothing and return
            // false. sd-bus refuses to leave a container with unread content, so anything in
            // between makes the exit below throw.
            if (!each(name, std::string(contents))) skip(contents);
            // Leaves the variant first, then the entry around it.
            exit();
            exit();
        }
        exit();
    }
    sd_bus_message* get() const { return message_; }

private:
    sd_bus_message* message_;
};

// Expects the caller to have entered the monitor's struct, and to leave it afterwards. The message
// is read through a moving cursor, so these reads must keep the order of the signature, and fields
// of no interest have to be skipped explicitly.
MutterDisplayState::Monitor readMonitor(Reader& reader) {
    MutterDisplayState::Monitor monitor;
    reader.enter('r', "ssss");
    monitor.connector = reader.text();
    monitor.vendor = reader.text();
    monitor.product = reader.text();
    monitor.serial = reader.text();
    reader.exit();
    reader.enter('a', "(siiddada{sv})");
    while (reader.enter('r', "siiddada{sv}")) {
        MutterDisplayState::Mode mode;
        mode.id = reader.text();
        mode.pixels.width = reader.read<std::int32_t>("i");
        mode.pixels.height = reader.read<std::int32_t>("i");
        mode.refreshRate = reader.read<double>("d");
        mode.preferredScale = reader.read<double>("d");
        reader.skip("ad");
        reader.properties([&](const std::string& name, const std::string& type) {
            // The type is checked along with the name: a property that has changed its type is
            // skipped, where reading it would make the whole state fail.
            if (type != "b" || (name != "is-current" && name != "is-preferred")) return false;
            (name == "is-current" ? mode.current : mode.preferred) = reader.read<int>("b") != 0;
            return true;
        });
        reader.exit();
        monitor.modes.push_back(std::move(mode));
    }
    reader.exit();
    reader.properties([&](const std::string& name, const std::string& type) {
        // The comma assigns the value and then returns true, even when the value read is false.
        if (name == "is-builtin" && type == "b") return monitor.builtIn = reader.read<int>("b") != 0, true;
        if (name == "display-name" && type == "s") return monitor.displayName = reader.text(), true;
        if (name == "width-mm" && type == "i") return monitor.millimeters.width = reader.read<std::int32_t>("i"), true;
        if (name == "height-mm" && type == "i")
            return monitor.millimeters.height = reader.read<std::int32_t>("i"), true;
        return false;
    });
    return monitor;
}

MutterDisplayState readState(sd_bus_message* message) {
    Reader reader(message);
    MutterDisplayState state;
    // Has to go back with any change made from this state: the compositor refuses a change whose
    // serial is out of date.
    state.serial = reader.read<std::uint32_t>("u");
    reader.enter('a', "((ssss)a(siiddada{sv})a{sv})");
    while (reader.enter('r', "(ssss)a(siiddada{sv})a{sv}")) {
        state.monitors.push_back(readMonitor(reader));
        reader.exit();
    }
    reader.exit();
    reader.enter('a', "(iiduba(ssss)a{sv})");
    while (reader.enter('r', "iiduba(ssss)a{sv}")) {
        MutterDisplayState::LogicalMonitor logical;
        logical.origin.x = reader.read<std::int32_t>("i");
        logical.origin.y = reader.read<std::int32_t>("i");
        logical.scale = reader.read<double>("d");
        logical.transform = reader.read<std::uint32_t>("u");
        logical.primary = reader.read<int>("b") != 0;
        // One logical monitor can show on several connectors, which is how mirroring appears here.
        reader.enter('a', "(ssss)");
        while (reader.enter('r', "ssss")) {
            logical.connectors.push_back(reader.text());
            // The connector alone identifies the monitor; the other three strings must still be
            // passed over before the struct can be left.
            reader.skip("sss");
            reader.exit();
        }
        reader.exit();
        reader.skip("a{sv}");
        reader.exit();
        state.logicalMonitors.push_back(std::move(logical));
    }
    reader.exit();
    // Layout mode 2 places monitors in physical pixels, 1 in points.
    reader.properties([&](const std::string& name, const std::string& type) {
        // A reply without this property leaves physicalLayout at its default.
        if (name != "layout-mode" || type != "u") return false;
        state.physicalLayout = reader.read<std::uint32_t>("u") == 2;
        return true;
    });
    return state;
}

struct Failure {
    sd_bus_error error{}; // SD_BUS_ERROR_NULL, which is a C compound literal
    // sd-bus may allocate the error's texts, so they are released here whether the call succeeded
    // or threw.
    ~Failure() { sd_bus_error_free(&error); }
    std::string text(const char* step) const {
        // The error carries no message if sd-bus left it unfilled, and a null pointer must not
        // reach the string.
        return std::string(step) + ": " + (error.message ? error.message : "no answer from the compositor");
    }
};

sd_bus* openSessionBus() {
    sd_bus* bus = nullptr;
    // Opens a new connection rather than sharing the thread's default one, so it is this class's
    // to close.
    if (sd_bus_open_user(&bus) < 0) throw DisplayError("there is no session bus to reach the compositor on");
    return bus;
}

} // namespace

void MutterDisplayConfig::Close::operator()(sd_bus* bus) const {
    // Sends what is still queued before closing, then drops the reference.
    sd_bus_flush_close_unref(bus);
}

MutterDisplayConfig::MutterDisplayConfig(QueueRef queue)
    : bus_(openSessionBus()), signals_(Bus::Kind::session, std::move(queue)) {
    monitorsChanged_ = signals_.onSignal(displayConfig, "MonitorsChanged", [this](BusMessage&) { changed_.emit(); });
}

MutterDisplayConfig::~MutterDisplayConfig() = default;

MutterDisplayState MutterDisplayConfig::read() {
    Failure failure;
    sd_bus_message* reply = nullptr;
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus_.get(), &call, displayConfig.service, displayConfig.path,
                                       displayConfig.interface, "GetCurrentState") < 0)
        throw DisplayError("reading the display layout: no memory");
    // Takes ownership before the call is made, so that the throw below releases the message too.
    const std::unique_ptr<sd_bus_message, decltype(&sd_bus_message_unref)> asked(call, sd_bus_message_unref);
    if (sd_bus_call(bus_.get(), call, answerTimeout.count(), &failure.error, &reply) < 0)
        throw DisplayError(failure.text("reading the display layout"));
    const std::unique_ptr<sd_bus_message, decltype(&sd_bus_message_unref)> owned(reply, sd_bus_message_unref);
    // The state holds copies only, so the reply can be released on return.
    return readState(reply);
}

void MutterDisplayConfig::applyTemporarily(const MutterDisplayState& state,
                                           const std::vector<MutterDisplayState::Placement>& placements) {
    sd_bus_message* call = nullptr;
    // Checks each step of building the message. From the moment `owned` holds the call, a throw
    // here also releases the half-built message.
    const auto built = [&](int result) {
        if (result < 0) throw DisplayError("a display layout could not be put into words for the compositor");
    };
    built(sd_bus_message_new_method_call(bus_.get(), &call, displayConfig.service, displayConfig.path,
                                         displayConfig.interface, "ApplyMonitorsConfig"));
    const std::unique_ptr<sd_bus_message, decltype(&sd_bus_message_unref)> owned(call, sd_bus_message_unref);
    built(sd_bus_message_append(call, "uu", state.serial, temporaryMethod));
    built(sd_bus_message_open_container(call, 'a', "(iiduba(ssa{sv}))"));
    for (const auto& placement : placements) {
        built(sd_bus_message_open_container(call, 'r', "iiduba(ssa{sv})"));
        // sd-bus takes a "b" as an int, and variadic arguments are not converted to the
        // signature's types, so each must already have the right one.
        built(sd_bus_message_append(call, "iidub", placement.origin.x, placement.origin.y, placement.scale,
                                    placement.transform, placement.primary ? 1 : 0));
        built(sd_bus_message_open_container(call, 'a', "(ssa{sv})"));
        // The final 0 is the number of entries in the a{sv}: no properties for this monitor.
        for (const auto& monitor : placement.monitors)
            built(sd_bus_message_append(call, "(ssa{sv})", monitor.connector.c_str(), monitor.mode.c_str(), 0));
        // Closes the monitor array, then the placement's struct. Each opened container needs its
        // own close, or the message cannot be sent.
        built(sd_bus_message_close_container(call));
        built(sd_bus_message_close_container(call));
    }
    built(sd_bus_message_close_container(call));
    // The method's last argument is a dictionary of options; it is required even when empty.
    built(sd_bus_message_append(call, "a{sv}", 0));

    Failure failure;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call(bus_.get(), call, answerTimeout.count(), &failure.error, &reply) < 0)
        throw DisplayError(failure.text("switching the monitor's mode"));
    // Only the success of the call matters, so the reply is released unread.
    sd_bus_message_unref(reply);
}

} // namespace lumivar::platform

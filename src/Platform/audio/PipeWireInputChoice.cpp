/*
 * Reads and changes the session manager's choice of audio input through PipeWire's "default"
 * metadata. Each question locks the loop and builds a short-lived binding, whose constructor waits
 * until the present values have come in through the property callback. The answers are then read
 * from the strings that this callback filled. Changes are written as JSON under the configured
 * key, while the input in use is only watched, since the session manager sets it in response.
 */
#include "Platform/audio/PipeWireInputChoice.h"

#include "Platform/pipewire/PipeWireLoop.h"

#include <nlohmann/json.hpp>
#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>

#include <cstring>

namespace lumivar::platform {
namespace {

constexpr const char* choiceKey = "default.configured.audio.source";
constexpr const char* inUseKey = "default.audio.source";
/// The session manager follows a new name at once; this only bounds one that does not.
constexpr int followSeconds = 2;

/// The session manager writes `{"name": "<node name>"}`; anything else names no input.
std::string nameIn(const char* value) {
    // With exceptions off, malformed text yields a discarded value, which is no object and so ends
    // as an empty name, just as a missing or non-string name does.
    const auto json = nlohmann::json::parse(value, nullptr, false);
    if (!json.is_object()) return {};
    const auto name = json.find("name");
    return name != json.end() && name->is_string() ? name->get<std::string>() : std::string();
}

} // namespace

/// The "default" metadata, bound for one question, with what it says of the choice. Made and dropped with the loop
/// locked.
class PipeWireInputChoice::Metadata {
public:
    explicit Metadata(const PipeWireLoop& loop) : loop_(loop) {
        registry_ = pw_core_get_registry(loop_.core(), PW_VERSION_REGISTRY, 0);
        // Without a registry no metadata is ever bound, so found() stays false and the callers
        // report failure.
        if (!registry_) return;
        static constexpr pw_registry_events events = {.version = PW_VERSION_REGISTRY_EVENTS, .global = global};
        pw_registry_add_listener(registry_, &registryHook_, &events, this);
        // The first trip brings the objects, the second the metadata's present properties.
        loop_.roundTrip();
        loop_.roundTrip();
    }

    ~Metadata() {
        releaseProxy(metadata_, metadataHook_);
        releaseProxy(registry_, registryHook_);
    }

    // PipeWire holds the addresses of the hooks and of this object, so a copy would leave its
    // callbacks pointing at the wrong one.
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;

    bool found() const { return metadata_ != nullptr && !loop_.broken(); }
    const std::string& chosen() const { return chosen_; }
    const std::string& inUse() const { return inUse_; }

    // An empty uid removes the property by writing a null value, which leaves no configured
    // choice. Otherwise "mic" is written as {"name":"mic"}, the form that nameIn reads back.
    bool choose(const std::string& uid) {
        if (!found()) return false;
        const std::string value = nlohmann::json{{"name", uid}}.dump();
        const int result =
            uid.empty() ? pw_metadata_set_property(metadata_, PW_ID_CORE, choiceKey, nullptr, nullptr)
                        : pw_metadata_set_property(metadata_, PW_ID_CORE, choiceKey, "Spa:String:JSON", value.c_str());
        // The trip returns once the daemon has taken the change, or refused it by breaking the connection.
        loop_.roundTrip();
        return result >= 0 && !loop_.broken();
    }

    /// Whether the session manager made the input the one in use within a moment.
    bool awaitInUse(const std::string& uid) {
        // The wait gives up the loop's lock, which lets the loop's thread run the property
        // callback that updates the name and signals. The name is tested again after each wake,
        // since a signal may announce another input. A nonzero result means that the time ran out.
        while (inUse_ != uid && !loop_.broken())
            if (pw_thread_loop_timed_wait(loop_.threadLoop(), followSeconds) != 0) break;
        return inUse_ == uid;
    }

private:
    static void global(void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                       const spa_dict* properties) {
        auto& self = *static_cast<Metadata*>(data);
        // The first metadata object named "default" is kept and later ones are passed over.
        if (self.metadata_ || std::strcmp(type, PW_TYPE_INTERFACE_Metadata) != 0 || !properties) return;
        const char* name = spa_dict_lookup(properties, PW_KEY_METADATA_NAME);
        if (!name || std::strcmp(name, "default") != 0) return;
        self.metadata_ = static_cast<pw_metadata*>(
            pw_registry_bind(self.registry_, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
        if (!self.metadata_) return;
        static constexpr pw_metadata_events events = {.version = PW_VERSION_METADATA_EVENTS, .property = property};
        pw_metadata_add_listener(self.metadata_, &self.metadataHook_, &events, &self);
    }

    static int property(void* data, std::uint32_t subject, const char* key, const char*, const char* value) {
        auto& self = *static_cast<Metadata*>(data);
        // Settings of the whole system stand under the core's id; those of single streams or nodes
        // are skipped.
        if (subject != PW_ID_CORE) return 0;
        // No key clears every property of the subject.
        if (!key || std::strcmp(key, choiceKey) == 0) self.chosen_ = key && value ? nameIn(value) : std::string();
        // A removed key arrives with a null value and empties the name. The signal wakes
        // awaitInUse, which may be waiting with the loop's lock released.
        if (!key || std::strcmp(key, inUseKey) == 0) {
            self.inUse_ = key && value ? nameIn(value) : std::string();
            pw_thread_loop_signal(self.loop_.threadLoop(), false);
        }
        return 0;
    }

    const PipeWireLoop& loop_;
    pw_registry* registry_ = nullptr;
    spa_hook registryHook_{};
    pw_metadata* metadata_ = nullptr;
    spa_hook metadataHook_{};
    std::string chosen_;
    std::string inUse_;
};

PipeWireInputChoice::PipeWireInputChoice() = default;
PipeWireInputChoice::~PipeWireInputChoice() = default;

// Null means that the settings could not be read, while an empty string means that they name no
// choice.
std::optional<std::string> PipeWireInputChoice::chosen() {
    const auto loop = connection_.get();
    if (!loop) return std::nullopt;
    const PipeWireLoop::Locked locked(*loop);
    // Declared after the lock, so that it is destroyed first and its proxies are released with the
    // loop still locked.
    const Metadata metadata(*loop);
    if (!metadata.found()) return std::nullopt;
    return metadata.chosen();
}

std::optional<std::string> PipeWireInputChoice::inUse() {
    const auto loop = connection_.get();
    if (!loop) return std::nullopt;
    const PipeWireLoop::Locked locked(*loop);
    const Metadata metadata(*loop);
    // Unlike for the choice, an empty name counts as no answer here.
    if (!metadata.found() || metadata.inUse().empty()) return std::nullopt;
    return metadata.inUse();
}

bool PipeWireInputChoice::choose(const std::string& uid) {
    const auto loop = connection_.get();
    if (!loop) return false;
    const PipeWireLoop::Locked locked(*loop);
    Metadata metadata(*loop);
    return metadata.choose(uid);
}

// Brings back both the configured name and the input in use, which differ when, say, "usb" is
// configured but "laptop" is in use. Then "laptop" is chosen first, and "usb" is written once the
// session manager has switched to it. If the switch does not come, the result is false and "usb"
// is not written. One binding serves all steps, so its callback sees the switch.
bool PipeWireInputChoice::restore(const std::string& named, const std::string& inUse) {
    const auto loop = connection_.get();
    if (!loop) return false;
    const PipeWireLoop::Locked locked(*loop);
    Metadata metadata(*loop);
    if (named == inUse) return metadata.choose(named);
    return metadata.choose(inUse) && metadata.awaitInUse(inUse) && metadata.choose(named);
}

} // namespace lumivar::platform

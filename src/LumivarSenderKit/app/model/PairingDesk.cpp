/*
 * Mirrors the session's pairing state into the app state and edits the stored pairings. The store
 * is touched only by jobs on the background queue, which post back to the main queue. A removal
 * and the end of a session both lead to a reload, so the published list is what the store holds.
 */
#include "LumivarSenderKit/app/model/PairingDesk.h"

namespace lumivar::sender {
namespace {

constexpr auto codeFileInterval = 500ms;
constexpr std::size_t codeLength = 6;

/// A file that holds anything else may still be being written, and is left alone.
std::optional<std::string> takeCode(const platform::Path& file) {
    constexpr auto blanks = " \t\n\v\f\r";
    std::string code = platform::readFile(file).value_or("");
    // For a file of blanks this finds npos and erases everything; the next line then adds 1 to
    // npos, gets 0 and has nothing left to erase. " 123456\n" is trimmed to six characters and
    // taken, while "12345" stays for a later look.
    code.erase(0, code.find_first_not_of(blanks));
    code.erase(code.find_last_not_of(blanks) + 1);
    if (code.size() != codeLength) return std::nullopt;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return code;
}

} // namespace

PairingDesk::PairingDesk(ModelContext& context) : context_(context) {
    reload();
}

void PairingDesk::follow(const std::optional<std::string>& receiver, int wrongCodes) {
    AppState& state = context_.state;
    // Both tests need the old value, so they come before the update. Only a change from none to a
    // receiver counts as a new attempt.
    if (*state.pairingWith && !receiver) reload();
    if (!*state.pairingWith && receiver) state.pairingAttempt.set(*state.pairingAttempt + 1);
    state.pairingWith.update(receiver);
    state.wrongCodes.update(wrongCodes);
}

void PairingDesk::sessionEnded() {
    follow(std::nullopt, 0);
    reload();
}

void PairingDesk::remove(const std::string& id) {
    const SessionEnvironment& system = context_.system;
    // The job holds the store and the queue themselves, not this object, which may be gone when it
    // runs.
    system.background->post(
        [id, store = system.pairings, main = system.main, removed = lifetime_.guard([this] { reload(); })] {
            store->remove(id);
            main->post(removed);
        });
}

void PairingDesk::typeCodes(platform::Path file, std::function<void(const std::string&)> submit) {
    const auto look = [this, file = std::move(file), submit = std::move(submit)] {
        if (!*context_.state.pairingWith) return;
        if (const auto code = takeCode(file)) submit(*code);
    };
    look();
    codeFileTimer_ = context_.main.every(codeFileInterval, look);
}

void PairingDesk::reload() {
    latestReading_.renew();
    auto publish = latestReading_.guard(
        [this](const std::vector<PairedPeer>& peers) { context_.state.pairedReceivers.update(peers); });
    const SessionEnvironment& system = context_.system;
    system.background->post([store = system.pairings, main = system.main, publish] {
        // The store is read here, in the background; the main queue gets only the finished list.
        main->post([publish, peers = store->pairs()]() mutable { publish(peers); });
    });
}

} // namespace lumivar::sender

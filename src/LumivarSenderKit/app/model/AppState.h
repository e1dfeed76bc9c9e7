#pragma once

#include "Base/Observable.h"
#include "LumivarCore/transport/PairingStoring.h"
#include "LumivarCore/wire/OutputLevel.h"
#include "LumivarSenderKit/app/model/SetupChecklist.h"
#include "LumivarSenderKit/session/SenderSnapshot.h"
#include "LumivarSenderKit/session/routes/DiscoveredReceiver.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::sender {

/// Everything that the computer role shows. Main queue.
class AppState {
public:
    /// The kinds of link that lead to each receiver, by its name, best first.
    using Links = std::map<std::string, std::vector<LinkKind>>;

    AppState();

    // Written by the model.
    Observable<std::vector<DiscoveredReceiver>> receivers;
    Observable<Links> links;
    /// Of the running display session, or the last one.
    Observable<SenderSnapshot> snapshot;
    /// The name of the display session's receiver; a quality test has none.
    Observable<std::optional<std::string>> activeReceiver;
    /// The one notice for the user, such as why the last session ended.
    Observable<std::optional<std::string>> lastMessage;
    Observable<bool> screenRecordingGranted;
    Observable<bool> localNetworkDenied;
    Observable<bool> isTesting;
    /// Grows while a quality test runs, and stays after it.
    Observable<std::optional<QualityTest::Report>> testReport;
    /// Sorted by name. The keyring is slow, so this follows it a moment later.
    Observable<std::vector<PairedPeer>> pairedReceivers;
    /// The name of the receiver that waits for its code.
    Observable<std::optional<std::string>> pairingWith;
    /// Counts the prompts for a code, so that each can start with an empty field.
    Observable<int> pairingAttempt;
    Observable<int> wrongCodes;
    /// Of this computer's sound output.
    Observable<std::optional<OutputLevel>> macVolume;
    SetupChecklist setup;

    // Written by the interface.
    Observable<bool> showsSettings;
    /// The most that the popover's content may take, in points.
    Observable<int> popoverHeight{800};
    /// A checking aid: the receiver flashes the blocks that change.
    Observable<bool> flashBlocks;

    /// Before any of these changes, and when the language has. Read them on a later turn.
    const Signal<>& willChange() const { return willChange_; }

    /// Null for a receiver that is not there. Good until the list changes.
    const DiscoveredReceiver* receiverNamed(const std::optional<std::string>& name) const;
    std::vector<LinkKind> linksTo(const std::string& receiverName) const;
    bool isPaired(const DiscoveredReceiver& receiver) const;

protected:
    Signal<> willChange_;

private:
    std::vector<Subscription> announcements_;
};

} // namespace lumivar::sender

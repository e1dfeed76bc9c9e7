#pragma once

#include "Platform/bundle/PropertyList.h"

#include <string>

/// Who the running app is, from its bundle. None of it changes while the process runs. Any thread.
namespace lumivar::Product {

/// The prefix of the earlier builds whose settings and launch agent are taken over.
inline const std::string legacyIDPrefix = "merivox.lumivar";

struct Identity {
    std::string name;
    std::string idPrefix;
    std::string cameraName;
    std::string cameraDeviceID;
    /// A beta build keeps to the cable and shows English only.
    bool beta = false;
    /// One app holds both roles.
    bool unified = false;
    /// True of distributed builds, which offer to move into Applications and hide the developer items.
    bool offersMove = false;

    static Identity read(const platform::PropertyList& info);

    std::string bonjourType() const;
    std::string receiverName() const { return unified ? name : name + " Receiver"; }
    std::string senderID() const { return unified ? idPrefix : idPrefix + ".sender"; }
    std::string receiverID() const { return unified ? idPrefix : idPrefix + ".receiver"; }
    std::string senderPairingService() const { return idPrefix + ".sender.pairing"; }
    std::string receiverPairingService() const { return idPrefix + ".receiver.pairing"; }
};

const Identity& identity();

// clang-format off
inline const std::string& name() { return identity().name; }
inline const std::string& idPrefix() { return identity().idPrefix; }
inline const std::string& cameraName() { return identity().cameraName; }
inline const std::string& cameraDeviceID() { return identity().cameraDeviceID; }
inline bool beta() { return identity().beta; }
inline bool unified() { return identity().unified; }
inline std::string bonjourType() { return identity().bonjourType(); }
inline std::string receiverName() { return identity().receiverName(); }
inline std::string senderID() { return identity().senderID(); }
inline std::string receiverID() { return identity().receiverID(); }
inline std::string senderPairingService() { return identity().senderPairingService(); }
inline std::string receiverPairingService() { return identity().receiverPairingService(); }
// clang-format on

} // namespace lumivar::Product

namespace lumivar::DeveloperTools {

inline bool shown() {
    return !Product::identity().offersMove;
}

} // namespace lumivar::DeveloperTools

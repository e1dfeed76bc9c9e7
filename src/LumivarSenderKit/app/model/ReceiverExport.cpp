/*
 * Finds the receiver archive among the app's resources and saves a copy where the user chooses.
 * save runs the dialogs and turns a failure into an alert, while copyInPlace does the file work
 * and reports by throwing. The result is logged and shown only after the copy has succeeded.
 */
#include "LumivarSenderKit/app/model/ReceiverExport.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/posix/Descriptor.h"

#include <fmt/core.h>

#include <cstdlib>

namespace lumivar::sender {

namespace fs = std::filesystem;
using platform::Path;

std::optional<ReceiverArchive> ReceiverArchive::ofThisApp() {
    // None for a unified app, and none unless both the archive and its build number are found.
    if (Product::unified()) return std::nullopt;
    const platform::Bundle& bundle = platform::Bundle::main();
    const auto zip = bundle.resource(Product::receiverName() + ".zip");
    const auto build = bundle.info().text("ZURReceiverBuild");
    if (!zip || !build) return std::nullopt;
    return ReceiverArchive{*zip, *build};
}

namespace ReceiverExport {

void copyInPlace(const Path& file, const Path& destination) {
    // Hidden beside the destination, on its volume, so that the last step is a rename.
    std::string name = destination.parent_path() / ".XXXXXX.zip";
    // The 4 is the length of the suffix ".zip", which mkstemps leaves alone. It fills in the six X
    // characters in name and creates the file.
    const platform::Descriptor made(mkstemps(name.data(), 4));
    if (!made) platform::throwSystemError(destination.parent_path());
    const Path copy = name;
    try {
        // mkstemps has already created an empty file of this name, so without overwriting the copy
        // would fail.
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        fs::rename(copy, destination);
    } catch (const fs::filesystem_error& error) {
        std::error_code ignored;
        fs::remove(copy, ignored);
        // The error names the destination, as the hidden name would mean nothing to the user.
        throw std::system_error(error.code(), destination.string());
    }
}

void save(const Upkeep& upkeep) {
    if (!upkeep.receiver || !upkeep.chooseDestination) return;
    const ReceiverArchive& archive = *upkeep.receiver;
    const auto chosen = upkeep.chooseDestination(
        archive.zip.filename(),
        L10n::t(
            "Take it to the iMac with AirDrop or a USB stick and open it there. Later versions come over the cable.",
            "AirDrop이나 USB 메모리로 iMac에 옮긴 뒤 그곳에서 여세요. 이후 버전은 케이블로 전달됩니다."));
    if (!chosen) return;

    std::error_code error;
    // Choosing the archive itself leaves nothing to do. A destination that does not exist yet
    // gives false, and the copy goes on.
    if (fs::equivalent(*chosen, archive.zip, error)) return;
    try {
        copyInPlace(archive.zip, *chosen);
    } catch (const std::system_error& failure) {
        const std::string name = Product::receiverName();
        upkeep.installation.ask(
            {L10n::t(name + " was not saved", name + "을(를) 저장하지 못했습니다"), failure.what()});
        return;
    }
    senderLog(fmt::format("receiver: build {} saved to {}", archive.build, chosen->string()));
    if (upkeep.showInFileViewer) upkeep.showInFileViewer(*chosen);
}

} // namespace ReceiverExport
} // namespace lumivar::sender

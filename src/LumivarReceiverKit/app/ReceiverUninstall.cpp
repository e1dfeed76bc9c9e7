#include "LumivarReceiverKit/app/ReceiverUninstall.h"

#include "Base/Log.h"
#include "LumivarCore/services/L10n.h"

#include <fmt/format.h>

namespace lumivar::receiver {

ReceiverUninstall::ReceiverUninstall(Session session, QueueRef main, Services services)
    : session_(std::move(session)), main_(std::move(main)), services_(std::move(services)) {}

Uninstaller ReceiverUninstall::uninstaller() const {
    std::vector<std::string> keychainServices{Product::receiverPairingService()};
    if (Product::unified()) keychainServices.insert(keychainServices.begin(), Product::senderPairingService());
    return {Product::receiverName(), Product::receiverID(), services_.agent,
            keychainServices,        {services_.log},       services_.installation};
}

void ReceiverUninstall::run() {
    if (confirmed_ || !uninstaller().confirm(std::nullopt, std::nullopt)) return;
    confirmed_ = true;
    logLine("[receiver] Uninstall: confirmed");
    if (!session_.exists()) return finish();

    // A sender that never answers does not keep the app.
    sessionEnded_ = session_.ended.connect([this] { finish(); });
    fallback_ = main_->after(sessionPatience, [this] { finish(); });
    const std::string name = Product::receiverName();
    session_.stop(L10n::t(name + " was uninstalled", name + "이(가) 제거되었습니다"));
}

void ReceiverUninstall::finish() {
    if (std::exchange(finished_, true)) return;
    sessionEnded_.cancel();
    fallback_.cancel();

    const Uninstaller uninstaller = this->uninstaller();
    Uninstaller::Problems problems = uninstaller.removeData(services_.keychain);
    if (auto problem = uninstaller.trashApp()) problems.push_back(std::move(*problem));
    logLine(problems.empty() ? "[receiver] Uninstall: done"
                             : fmt::format("[receiver] Uninstall: done; left: {}", fmt::join(problems, ", ")));
    uninstaller.finish(problems);
    services_.quit();
}

} // namespace lumivar::receiver

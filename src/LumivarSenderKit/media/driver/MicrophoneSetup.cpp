/*
 * Finds out whether a loopback microphone is there, and installs, updates, reloads or removes its
 * driver. The slow work, such as readings, privileged scripts and the audio host's reload, is
 * posted to the worker; results return to the main queue, where the observable state changes. A
 * run goes from a fresh reading to the user's consent, then to a job, with a download before it if
 * the app carries no driver, and last to polling until the device appears. `step_` tells how far a
 * run has come and keeps a second one from starting.
 */
#include "LumivarSenderKit/media/driver/MicrophoneSetup.h"

#include "Base/ConcurrentQueue.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/AlertWindow.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/media/AudioHost.h"
#include "LumivarSenderKit/media/LoopbackMicrophones.h"
#include "LumivarSenderKit/media/driver/DriverPrompts.h"
#include "LumivarSenderKit/media/driver/DriverScripts.h"
#include "Platform/admin/PkexecShell.h"
#include "Platform/audio/PulseSoundOutputs.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/folders/Folders.h"
#include "Platform/launch/SystemdUserManager.h"
#include "Platform/mainloop/MainQueue.h"

#include <QDesktopServices>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace lumivar::sender {
namespace {

namespace fs = std::filesystem;
using Outcome = platform::AdministratorShell::Outcome;
using Kind = MicrophoneSetup::Step::Kind;

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

/// The run of digits at `at`, without its leading zeros, which `at` then passes.
std::string_view digitsAt(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    std::string_view run = text.substr(start, at - start);
    // One digit always stays, so "000" becomes "0" and not an empty run.
    while (run.size() > 1 && run.front() == '0')
        run.remove_prefix(1);
    return run;
}

} // namespace

std::optional<MicrophoneSetup::Carried> MicrophoneSetup::Carried::in(const Path& app) {
    // The product's name is read from the given app's own property list, as it is part of the
    // driver's file name.
    const std::string product = Product::Identity::read(platform::Bundle(app).info()).name;
    const Path bundle = app / "Contents/Library/Audio" / (product + "Microphone.driver");
    const platform::Bundle driver(bundle);
    auto name = driver.info().text("CFBundleName");
    // The bundle's identifier serves as the device's UID too, which is why act passes `deviceUID`
    // to the install script as the identifier to check.
    auto uid = driver.identifier();
    auto version = driver.info().text("CFBundleVersion");
    if (!name || !uid || !version) return std::nullopt;
    return Carried{bundle, std::move(*name), std::move(*uid), std::move(*version)};
}

MicrophoneSetup::Places MicrophoneSetup::Places::current(const platform::Bundle& app) {
    const platform::Folders folders = platform::Folders::current();
    return {.app = app.path(),
            .drivers = folders.audioPlugIns(),
            .downloads = folders.runtime / (Product::Identity::read(app.info()).senderID() + ".blackhole")};
}

MicrophoneSetup::MicrophoneSetup(Places places, Services services)
    : places_(std::move(places)), services_(std::move(services)), carried_(Carried::in(places_.app)) {
    // Nobody observes yet.
    const Reading reading = read();
    state_.set(reading.state);
    device_.set(reading.device.value_or(name()));
    update_.set(reading.update);
}

MicrophoneSetup& MicrophoneSetup::shared() {
    static const std::unique_ptr<MicrophoneSetup> setup = make(platform::Bundle::main());
    return *setup;
}

std::unique_ptr<MicrophoneSetup> MicrophoneSetup::make(const platform::Bundle& app) {
    // Static, because they are used for longer than this call: findDevice reaches `sound` without
    // capturing it, and jobs on the worker hold the shell by reference.
    static platform::PulseSoundOutputs sound;
    static platform::PkexecShell shell;
    static platform::SystemdUserManager services;
    const Places places = Places::current(app);
    const QueueRef main = std::make_shared<platform::MainQueue>();
    // The download shares both queues with the setup, so its callback arrives on the same main
    // queue as the readings.
    const QueueRef worker = std::make_shared<ConcurrentQueue>("lumivar.microphone-setup");
    auto download = std::make_shared<LoopbackDriverDownload>(places.downloads, main, worker);
    auto host = std::make_shared<AudioHost>(AudioHost::Places::current(app), services);
    return std::make_unique<MicrophoneSetup>(
        places,
        Services{
            .shell = shell,
            .findDevice = []() -> std::optional<std::string> {
                const auto device = LoopbackMicrophones::find(sound, platform::Defaults::standard());
                if (!device) return std::nullopt;
                return device->name;
            },
            .reloadHost = [host] { host->reload(); },
            .download = [download](const auto& source, auto done) { download->fetch(source, std::move(done)); },
            .ask = showAlert,
            .openPage = [](const std::string& page) { QDesktopServices::openUrl(QUrl(QString::fromStdString(page))); },
            .authority = platform::CodeSignature::Authority::pinned(app),
            .outsideSource = LoopbackDriverSource::configured(app.info()),
            .main = main,
            .worker = worker});
}

std::string MicrophoneSetup::name() const {
    return carried_ ? carried_->name : outsideName;
}

Path MicrophoneSetup::installedPath() const {
    // The file name matters beyond the folder: installPackage looks for a bundle of this very name
    // inside the downloaded package.
    return places_.drivers / (carried_ ? carried_->bundle.filename() : Path(outsideBundle));
}

bool MicrophoneSetup::carriedInstalled() const {
    std::error_code ignored;
    // False without a carried driver, even if the outside one is installed, so uninstall leaves
    // that one alone. A path that cannot be examined counts as not installed.
    return carried_ && fs::exists(installedPath(), ignored);
}

// Compares digit runs as numbers and other characters one by one. "1.9" is older than "1.10": the
// runs "1" and the dots match, then "9" is shorter than "10". Equal versions are not older, and
// "1.02" equals "1.2".
bool MicrophoneSetup::isOlder(std::string_view installed, std::string_view carried) {
    std::size_t left = 0;
    std::size_t right = 0;
    while (left < installed.size() && right < carried.size()) {
        if (isDigit(installed[left]) && isDigit(carried[right])) {
            const std::string_view a = digitsAt(installed, left);
            const std::string_view b = digitsAt(carried, right);
            // Without leading zeros the longer run is the larger number, and runs of one length
            // sort as text. Nothing is converted to an integer, so a long run cannot overflow.
            if (a.size() != b.size()) return a.size() < b.size();
            if (a != b) return a < b;
            continue;
        }
        if (installed[left] != carried[right]) return installed[left] < carried[right];
        ++left;
        ++right;
    }
    // One text has ended with all before it equal; the one with more left is newer, so "1.2" is
    // older than "1.2.0".
    return installed.size() - left < carried.size() - right;
}

// Gathers everything in a value and changes no member, so refresh can run it on the worker and
// leave the changes to publish on the main queue.
MicrophoneSetup::Reading MicrophoneSetup::read() const {
    Reading reading{.device = services_.findDevice()};
    if (carried_) {
        const auto installed = platform::Bundle(installedPath()).info().text("CFBundleVersion");
        // A driver that is not installed, or whose version cannot be read, is no update; the state
        // below covers its absence.
        reading.update = installed && isOlder(*installed, carried_->version);
    }
    std::error_code ignored;
    // A device that is found wins over the file: the state is ready even if nothing lies at the
    // installed path.
    reading.state = reading.device                         ? State::ready
                    : fs::exists(installedPath(), ignored) ? State::notLoaded
                                                           : State::missing;
    return reading;
}

void MicrophoneSetup::publish(const Reading& reading) {
    state_.update(reading.state);
    device_.update(reading.device.value_or(name()));
    update_.update(reading.update);
    // A failure text goes once the driver works.
    if (*state_ == State::ready && !*update_ && step_->kind == Kind::failed) step_.update({});
}

// `then` runs on the main queue after publish, so it sees the values of this reading.
void MicrophoneSetup::refresh(std::function<void()> then) {
    services_.worker->post([this, then = std::move(then)] {
        const Reading reading = read();
        services_.main->post(lifetime_.guard([this, reading, then] {
            publish(reading);
            if (then) then();
        }));
    });
}

void MicrophoneSetup::run() {
    if (step_->busy()) return;
    // The decision is taken on a fresh reading.
    refresh([this] { act(); });
}

void MicrophoneSetup::act() {
    // Asked again, because another run may have begun while the reading was under way: of two
    // quick calls both can pass the check in run, but the second stops here once the first has set
    // its step.
    if (step_->busy() || (*state_ == State::ready && !*update_)) return;
    const bool notLoaded = *state_ == State::notLoaded;
    if (!services_.ask(DriverPrompts::confirmation(carried_.has_value(), notLoaded, *update_, name()))) return;

    if (!carried_ && notLoaded)
        // Starting the audio host again loads what is installed, and it is the user's own program: no password.
        return runJob([] { return Outcome{.status = 0}; }, "restart the audio host");
    if (!carried_) return download();
    const std::string action = (*update_ ? "update " : "install ") + carried_->name;
    const auto script =
        DriverScripts::install(carried_->bundle, installedPath(), carried_->deviceUID, services_.authority);
    // Empty in one case alone, an identifier that is not plain, so the message can name that
    // cause.
    if (!script) {
        senderLog("microphone setup: could not " + action + ": its identifier is not plain");
        return fail(
            DriverPrompts::jobFailed(action, "the driver's identifier " + carried_->deviceUID + " is not plain"));
    }
    runPrivileged(*script, action);
}

void MicrophoneSetup::runPrivileged(const std::string& script, const std::string& action) {
    senderLog("microphone setup: asking for the password to " + action);
    // The script is copied into the job, which runs on the worker after this call has returned.
    runJob([&shell = services_.shell, script] { return shell.run(script); }, action);
}

void MicrophoneSetup::runJob(Job job, const std::string& action) {
    // Set before the job is posted, so that run and act already see the step while the job waits
    // its turn.
    step_.update({.kind = Kind::installing});
    perform(std::move(job), lifetime_.guard([this, action](const Outcome& outcome) { jobFinished(outcome, action); }));
}

void MicrophoneSetup::perform(Job job, std::function<void(const Outcome&)> then) {
    services_.worker->post([this, job = std::move(job), then = std::move(then)] {
        const Outcome outcome = job();
        // What the audio host loaded is no longer what is installed.
        if (outcome.succeeded()) try {
                services_.reloadHost();
            } catch (const std::system_error& error) {
                senderLog("microphone setup: the audio host did not start again: " + error.code().message());
            }
        services_.main->post([outcome, then] { then(outcome); });
    });
}

void MicrophoneSetup::jobFinished(const Outcome& outcome, const std::string& action) {
    if (!outcome.succeeded()) {
        senderLog("microphone setup: could not " + action + ": " + (outcome.cancelled ? "cancelled" : outcome.errors));
        // A user who cancels the password has not met a failure, so the step is cleared without a
        // text.
        if (outcome.cancelled) {
            step_.update({});
        } else {
            fail(DriverPrompts::jobFailed(action, outcome.errors));
        }
        // Read anew after a failure too: the install scripts remove the old driver before they
        // move the new one in, so a late failure can change what is installed.
        return refresh();
    }
    senderLog("microphone setup: done: " + action);
    const Instant deadline = services_.main->now() + devicePatience;
    refresh([this, deadline] { waitForDevice(deadline); });
}

// The step stays at installing through the polling, which blocks no thread. The deadline is looked
// at after a reading, so at least one is taken, and the last may end a little past it.
void MicrophoneSetup::waitForDevice(Instant deadline) {
    const bool ready = *state_ == State::ready && !*update_;
    if (!ready && services_.main->now() < deadline) {
        services_.main->postAfter(
            devicePoll, lifetime_.guard([this, deadline] { refresh([this, deadline] { waitForDevice(deadline); }); }));
        return;
    }
    // A device that does not show up is no failure: the row shows what the last reading found.
    senderLog("microphone setup: " + (*state_ == State::ready
                                          ? *device_ + " is there"
                                          : name() + " has not shown up; a restart of this Mac loads it"));
    step_.update({});
}

void MicrophoneSetup::download() {
    // Set before the call, since fetch may refuse at once and run the callback inside it; set
    // afterwards, this would overwrite the failure.
    step_.update({.kind = Kind::downloading});
    if (services_.outsideSource) senderLog("microphone setup: downloading " + services_.outsideSource->address);
    services_.download(services_.outsideSource, lifetime_.guard([this](const LoopbackDriverDownload::Result& result) {
        downloadFinished(result);
    }));
}

void MicrophoneSetup::downloadFinished(const LoopbackDriverDownload::Result& result) {
    if (const auto* problem = std::get_if<std::string>(&result)) {
        senderLog("microphone setup: " + *problem);
        fail(DriverPrompts::downloadFailed(*problem));
        // A build without a source gets the failure text alone, as it has no page to open.
        if (services_.outsideSource) services_.openPage(services_.outsideSource->page);
        return;
    }
    // With the download that make wires in, a path comes only from a configured source, whose
    // digest has passed isDigest. That is why neither the source nor the script is tested for
    // being empty.
    const auto script =
        DriverScripts::installPackage(std::get<Path>(result), services_.outsideSource->digest, installedPath());
    runPrivileged(*script, outsideAction);
}

void MicrophoneSetup::fail(const std::string& text) {
    step_.update({.kind = Kind::failed, .failure = text});
}

void MicrophoneSetup::uninstall(std::function<void(std::optional<std::string>)> done) {
    if (!carriedInstalled()) return done(std::nullopt);
    const std::string driver = carried_->name;
    senderLog("microphone setup: asking for the password to remove " + driver);
    // Goes through perform and not runJob, so `step_` stays as it is and the result reaches the
    // caller through `done`. The reload after a success makes the audio host let go of the removed
    // driver.
    perform([&shell = services_.shell, script = DriverScripts::remove(installedPath())] { return shell.run(script); },
            lifetime_.guard([this, driver, done = std::move(done)](const Outcome& outcome) {
                if (outcome.succeeded()) {
                    senderLog("microphone setup: removed " + driver);
                    return done(std::nullopt);
                }
                senderLog("microphone setup: could not remove " + driver + ": " + outcome.errors);
                // A cancelled password ends here as well, so the caller gets the instructions for
                // removal by hand in that case too.
                done(DriverPrompts::removeByHand(driver, carried_->bundle.filename(), places_.drivers));
            }));
}

} // namespace lumivar::sender

// Runs the microphone row's action of an app's driver setup, as the setup card's button does, and says how it ends. The
// lab drives it where no popover offers the action.
//
//   microphone_setup_runner APP
//
// Its lines: "step: NAME" for every step that it goes through, then "state: NAME" once the action has ended.

#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/media/driver/MicrophoneSetup.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

namespace {

using lumivar::sender::MicrophoneSetup;

const char* nameOf(MicrophoneSetup::Step::Kind kind) {
    constexpr const char* names[] = {"failed", "idle", "downloading", "installing"};
    return names[static_cast<int>(kind)];
}

const char* nameOf(MicrophoneSetup::State state) {
    constexpr const char* names[] = {"ready", "notLoaded", "missing"};
    return names[static_cast<int>(state)];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: microphone_setup_runner APP\n";
        return 64;
    }
    QApplication application(argc, argv);
    // The alert is its only window, and the job runs on after it closes.
    QApplication::setQuitOnLastWindowClosed(false);
    lumivar::sender::setLogStats(true);
    // Readings may still run on the worker when the action has ended, so the setup lives as long as the process, as
    // the app's own does, and the process ends without tearing anything down.
    MicrophoneSetup* setup = MicrophoneSetup::make(lumivar::platform::Bundle(argv[1])).release();
    std::cout << "state: " << nameOf(*setup->state()) << std::endl;
    bool started = false;
    const auto watch = setup->step().onDidSet([&](const MicrophoneSetup::Step& step) {
        std::cout << "step: " << nameOf(step.kind) << (step.failure.empty() ? "" : ": " + step.failure) << std::endl;
        started = started || step.busy();
        if (started && !step.busy()) QApplication::quit();
    });
    setup->run();
    QApplication::exec();
    std::cout << "state: " << nameOf(*setup->state()) << std::endl;
    std::_Exit(setup->step()->kind == MicrophoneSetup::Step::Kind::failed ? 1 : 0);
}

"""Both bundles answer the one-off modes without a desktop, run once for each user, and quit on a signal. The app takes
over the settings of the stand-alone receiver once. A launcher without its role library says why in one line."""

import shutil
import subprocess

from lab import APP, BUILD, display, scenario, until
from peer import advertised

ALONE = BUILD / "Lumivar Receiver.app/Contents/MacOS/LumivarReceiver"
ALONE_ID = "merivox.lumivar.receiver"
BARE = ["env", "-u", "DISPLAY", "-u", "DBUS_SESSION_BUS_ADDRESS"]


def launcher_failures():
    contents = display.home / "Broken.app/Contents"
    (contents / "MacOS").mkdir(parents=True)
    shutil.copy(APP, contents / "MacOS")
    shutil.copy(APP.parents[1] / "Info.plist", contents)

    def fails_saying(role, line):
        ended = subprocess.run(["on", display.name, contents / "MacOS" / APP.name, "--role", role],
                               capture_output=True, text=True, timeout=60)
        assert ended.returncode == 70 and ended.stderr.startswith(f"[launcher] {line}"), ended
        assert ended.stderr.count("\n") == 1, ended.stderr

    fails_saying("receiver", f"no Frameworks folder in {contents.parent}")
    (contents / "Frameworks").mkdir()
    fails_saying("receiver", f"cannot load {contents}/Frameworks/Receiver.dylib: ")
    # A library of ours whose only export is another entry.
    driver = APP.parents[1] / "Library/Audio/TavrinMicrophone.driver/Contents/MacOS/TavrinMicrophone"
    shutil.copy(driver, contents / "Frameworks/Sender.dylib")
    fails_saying("sender", f"{contents}/Frameworks/Sender.dylib has no zur_role_main")


@scenario
def launch():
    display.set_defaults(ALONE_ID, hud=True, ZURBuild="1")
    for command, service, label in (([APP, "--role", "receiver"], "_tavrin._tcp", "corvane.tavrin"),
                                    ([ALONE], "_lumivar._tcp", ALONE_ID)):
        unit = display.home / f".config/systemd/user/{label}.service"
        assert display.run(*BARE, *command, "--install-agent", "--self-test").startswith("ZURBuild ")
        assert not unit.exists()
        display.run(*BARE, *command, "--install-agent")
        assert unit.exists()

        app = display.start(*command, "--panel", "5120x2880@2")
        until(lambda: '"panel=5120x2880"' in advertised(service).get("thunderbolt0", (0, ""))[1], "the announcement")
        # A build without a signing anchor trusts no pushed build, and says so.
        app.await_log(r"Build \d+; refuses every build that the sender pushes over the cable, since it was built "
                      "without a signing anchor")
        assert display.start(*command).wait() == 0 and app.running()
        assert app.stop() == 0

    moved = display.defaults()
    assert moved["hud"] is True and moved["ZURMovedFrom"] == ALONE_ID and "ZURBuild" not in moved, moved

    blind = display.start_app("receiver", VK_ICD_FILENAMES="/nonexistent")
    blind.await_log("Metal is unavailable on ")
    assert f"pid={blind.pid}," not in display.run("ss", "--tcp", "--listening", "--processes")
    assert blind.stop() == 0

    launcher_failures()


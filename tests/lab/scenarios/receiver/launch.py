"""Both bundles answer the one-off modes without a desktop, run once for each user, and quit on a signal. The app takes
over the settings of the stand-alone receiver once."""

from lab import APP, BUILD, display, scenario, until
from peer import advertised

ALONE = BUILD / "Lumivar Receiver.app/Contents/MacOS/LumivarReceiver"
ALONE_ID = "merivox.lumivar.receiver"
BARE = ["env", "-u", "DISPLAY", "-u", "DBUS_SESSION_BUS_ADDRESS"]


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
        assert display.start(*command).wait() == 0 and app.running()
        assert app.stop() == 0

    moved = display.defaults()
    assert moved["hud"] is True and moved["ZURMovedFrom"] == ALONE_ID and "ZURBuild" not in moved, moved

    blind = display.start_app("receiver", VK_ICD_FILENAMES="/nonexistent")
    blind.await_log("Metal is unavailable on ")
    assert f"pid={blind.pid}," not in display.run("ss", "--tcp", "--listening", "--processes")
    assert blind.stop() == 0

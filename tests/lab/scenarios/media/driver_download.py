"""A computer whose app carries no microphone driver fetches the outside loopback driver from the address that its build
names when the setup card's button is pressed, checks the installer's size and digest, and root installs the driver
from its own copy; the audio host then publishes its device. An installer that is not the expected one is refused: the
card says why, and the maker's page is offered."""

from driver_setup import DRIVERS, install_from_card, own_driver_folder, owner, start_sender
from lab import APP, computer, scenario, until
from popover import keep

SERVED = computer.home / "served"
ADDRESS = "http://127.0.0.1:8765/BlackHole2ch-0.6.1.pkg"
SOURCE = "corvane.tavrin.microphone.source"


def build_naming(installer, digest):
    """A copy of the app without a driver of its own, whose build names the installer."""
    app = computer.home / f"Outside-{digest[:8]}.app"
    computer.run("cp", "-R", APP.parents[2], app)
    computer.run("rm", "-r", app / "Contents/Library/Audio/TavrinMicrophone.driver")
    keys = "".join(f"<key>{key}</key> <string>{value}</string>" for key, value in {
        "ZURLoopbackDriverAddress": ADDRESS, "ZURLoopbackDriverPage": "http://127.0.0.1:8765/",
        "ZURLoopbackDriverSize": installer, "ZURLoopbackDriverDigest": digest}.items())
    computer.run("sed", "-i", f"s|</dict>|{keys}</dict>|", app / "Contents/Info.plist")
    return app / "Contents/MacOS/Tavrin"


@scenario
def driver_download():
    own_driver_folder()
    # The maker's installer: here a driver of ours under the outside driver's name, which publishes the same device.
    computer.run("mkdir", "-p", f"{SERVED}/package")
    computer.run("cp", "-R", APP.parents[2] / "Contents/Library/Audio/TavrinMicrophone.driver",
                 f"{SERVED}/package/BlackHole2ch.driver")
    computer.run("tar", "-c", "-f", f"{SERVED}/BlackHole2ch-0.6.1.pkg", "-C", f"{SERVED}/package", "BlackHole2ch.driver")
    size = computer.run("stat", "-c", "%s", f"{SERVED}/BlackHole2ch-0.6.1.pkg").strip()
    digest = computer.run("sha256sum", f"{SERVED}/BlackHole2ch-0.6.1.pkg").split()[0]
    # Unbuffered, or its first line waits in the pipe until the buffer fills.
    server = computer.start("python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", SERVED, "8765")
    until(lambda: "Serving HTTP" in server.log(), "the maker's server")

    refused = start_sender(build_naming(size, "0" * 64))
    install_from_card(refused, "outside")
    refused.await_log(f"microphone setup: not the expected installer \\(SHA-256 {digest}\\)")
    keep("outside-refused")
    assert refused.stop() == 0

    installing = start_sender(build_naming(size, digest))
    install_from_card(installing, "outside-again")
    installing.await_log("microphone setup: downloading " + ADDRESS)
    installing.await_log("microphone setup: asking for the password to install BlackHole 0.6.1")
    installing.await_log("microphone setup: done: install BlackHole 0.6.1")
    installing.await_log("setup: all done; the menu closes")
    assert owner(f"{DRIVERS}/BlackHole2ch.driver") == "root"
    until(lambda: SOURCE in computer.run("pactl", "list", "short", "sources"), "the outside driver's device")
    assert installing.stop() == 0
    server.stop()

"""A computer whose app carries no microphone driver fetches the outside loopback driver from the address that its build
names, checks the installer's size and digest, and root installs the driver from its own copy; the audio host then
publishes its device. An installer that is not the expected one is refused, and the maker's page is offered."""

from driver_setup import DRIVERS, own_driver_folder, owner, run_setup
from lab import APP, computer, scenario, until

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
    return app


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
    server = computer.start("python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory", SERVED, "8765")
    until(lambda: "Serving HTTP" in server.log(), "the maker's server")

    refused = run_setup(build_naming(size, "0" * 64))
    assert refused.wait() == 1
    refused.await_log(f"microphone setup: not the expected installer \\(SHA-256 {digest}\\)")
    refused.await_log("step: failed: The download did not work")

    installing = run_setup(build_naming(size, digest))
    installing.await_log("step: downloading")
    installing.await_log("microphone setup: asking for the password to install BlackHole 0.6.1")
    installing.await_log("microphone setup: done: install BlackHole 0.6.1")
    assert installing.wait() == 0
    assert "state: ready" in installing.log()
    assert owner(f"{DRIVERS}/BlackHole2ch.driver") == "root"
    until(lambda: SOURCE in computer.run("pactl", "list", "short", "sources"), "the outside driver's device")
    server.stop()

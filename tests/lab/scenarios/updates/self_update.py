"""The computer's app, installed in the home folder, updates itself from a signed feed on the loopback interface: it
finds the newer build, installs it when the user clicks Update, quits and opens again as the new build. A feed whose
signature does not hold, and an archive that is not the signed one, are refused, and the app stays as it was."""

import base64
import json
import re
import subprocess
import time

import builds
from lab import LAB, computer, scenario, until
from popover import click, footer_left, keep, keys, open_popover

PORT = 8765
FEED = f"http://127.0.0.1:{PORT}/feed.json"


class FeedKey:
    """An Ed25519 key of the feed's, used as releasing uses it."""

    def __init__(self, name):
        self.private = LAB / f"feed-{name}.key"
        self.public = LAB / f"feed-{name}.pub"
        subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", self.private], check=True)
        subprocess.run(["openssl", "pkey", "-in", self.private, "-pubout", "-out", self.public], check=True)

    def feed(self, build, archive):
        """The feed that scripts/package writes for the archive."""
        digest = subprocess.run(["openssl", "dgst", "-sha256", "-r", archive], check=True, capture_output=True,
                                text=True).stdout.split()[0]
        message = LAB / "feed-message"
        message.write_text(f"{build}\n{digest}\n")
        signature = subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", self.private, "-in", message],
                                   check=True, capture_output=True).stdout
        return {"build": str(build), "archive": archive.name, "size": archive.stat().st_size, "sha256": digest,
                "signature": base64.b64encode(signature).decode()}


def pids_of(executable):
    listed = computer.run("pgrep", "-f", f"^{re.escape(str(executable))}", check=False)
    return {int(pid) for pid in listed.split()}


@scenario
def self_update():
    team = builds.Team("maker")
    key = FeedKey("release")
    texts = {"ZURUpdateFeed": FEED, "ZURUpdateKey": key.public.read_text()}
    installed = builds.make(computer.home / ".local/opt/Tavrin.app", 5, team, **texts)
    executable = installed / "Contents/MacOS/Tavrin"
    served = LAB / "feed"
    served.mkdir()
    archive = builds.zip_bundle(builds.make(LAB / "release/Tavrin.app", 6, team, **texts), served / "Tavrin-6.zip")
    server = computer.start("/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory", served,
                            PORT)
    computer.set_defaults(logStats=True)

    # A feed whose number was changed after it was signed: the daily check refuses it, and nothing is fetched.
    tampered = key.feed(6, archive) | {"build": "7"}
    (served / "feed.json").write_text(json.dumps(tampered))
    sender = computer.start(executable, "--role", "sender")
    sender.await_log(r"updates: the daily check failed: The update feed's signature is not valid")
    assert "Tavrin-6.zip" not in server.log()
    assert sender.stop() == 0
    assert builds.info(installed)["ZURBuild"] == "5"
    beside = sorted(path.name for path in installed.parent.iterdir())
    assert beside == ["Tavrin.app"], beside

    # A signed feed, but another archive under its name: offered, and refused when the user installs it.
    (served / "feed.json").write_text(json.dumps(key.feed(6, archive)))
    genuine = archive.read_bytes()
    archive.write_bytes(genuine[:-1] + bytes([genuine[-1] ^ 1]))
    sender = computer.start(executable, "--role", "sender")
    sender.await_log(r"updates: Tavrin 6 available")
    open_popover()
    click(*footer_left())
    sender.await_log(r"updates: failed: The downloaded update is not the one that the feed signed")
    keep("update-refused")
    assert sender.stop() == 0
    assert builds.info(installed)["ZURBuild"] == "5"
    assert sorted(path.name for path in installed.parent.iterdir()) == ["Tavrin.app"]

    # The signed feed and its archive: the daily check shows the build, and the user installs it from the popover.
    archive.write_bytes(genuine)
    sender = computer.start(executable, "--role", "sender")
    sender.await_log(r"updates: Tavrin 6 available")
    open_popover()
    keep("update-offered")
    computer.screenshot("update-offered-screen")
    first = sender.pid
    click(*footer_left())
    sender.await_log(r"updates: build 6 is in place of build 5")
    sender.await_log(r"updates: quitting to install")
    assert sender.wait() == 0
    assert "Tavrin-6.zip" in server.log()
    assert builds.info(installed)["ZURBuild"] == "6"
    beside = sorted(path.name for path in installed.parent.iterdir())
    assert beside == ["Tavrin.app"], beside

    # It opens again by itself, from the same place, as build 6; with nobody to read its output, it keeps a log file.
    relaunched = until(lambda: pids_of(executable) - {first}, "the new build to open")
    log = computer.home / ".local/state/lumivar/Tavrin.log"
    until(lambda: log.exists() and "launch: screen recording" in log.read_text(), "the new build to start")
    time.sleep(1)
    open_popover()
    keep("updated")
    keys("ctrl+comma")
    keep("updated-settings")
    for pid in relaunched:
        computer.run("kill", "-TERM", pid)
    until(lambda: not pids_of(executable), "the new build to quit")
    server.stop()

"""The display's Applications folder is full when the computer pushes a newer build over the cable: too small for the
build, and, in a second round, with room for its bytes but not its files, so that unpacking runs out of space half
way. The update is refused with the reason, the app runs on and streams, and the installed build stays whole, with
nothing left beside it."""


import builds
from desktop import added_display
from desktops import Desktops
from faults import check_installed, say
from lab import computer, display, scenario

# Beside the installed build: the build itself, the tmpfs root, and room for a few small files.
SPARE_FILES = 8
MEBIBYTE = 1 << 20


def bundle_files(bundle):
    return sum(1 for _ in bundle.rglob("*")) + 1


def bundle_bytes(bundle):
    return sum(path.stat().st_size for path in bundle.rglob("*") if path.is_file())


@scenario
def disk():
    desktops = Desktops()
    team = builds.Team("maker")
    staged = builds.make(display.home / "staged/Tavrin.app", 5, team)
    newer = builds.make(computer.home / "newer/Tavrin.app", 6, team)
    folder = display.home / "Applications"
    folder.mkdir()
    size = bundle_bytes(staged)
    rounds = {"too small for the build": (size + 8 * MEBIBYTE, bundle_files(staged) * 3),
              "out of files while unpacking": (4096 * MEBIBYTE, bundle_files(staged) + SPARE_FILES)}

    for what, (space, files) in rounds.items():
        # The folder is the host's own mount, which the lab's side does not see: it is filled from the host.
        display.run("mount", "-t", "tmpfs", "-o", f"size={space},nr_inodes={files}", "tmpfs", folder)
        display.run("cp", "-a", staged, folder)
        app = folder / "Tavrin.app"
        receiver = display.start(app / "Contents/MacOS/Tavrin", "--role", "receiver")
        receiver.await_log(r"Build 5; takes a newer receiver from the sender over the cable")

        sender = computer.start(newer / "Contents/MacOS/Tavrin", "--role", "sender", "--connect", "*", "--log-stats")
        sender.await_log(r"receiver update: .* has build 5; sending build 6 over")
        refused = receiver.await_log(r"Refused an update from the sender: (.*)")[1]
        sender.await_log(r"receiver update: .* refused it: ")
        say(f"{what}: refused with \"{refused}\"")
        sender.await_log("session streaming to display over thunderbolt0")
        added_display()
        assert receiver.running()

        listing = display.run("ls", "-A", folder).split()
        assert listing == ["Tavrin.app"], f"left beside the app: {listing}"
        check_installed(display, app, 5)
        assert sender.stop() == 0
        assert receiver.stop() == 0
        display.run("umount", folder)
        desktops.check(f"a full disk, {what}")
    say("the app ran on and the installed build stayed whole each time")

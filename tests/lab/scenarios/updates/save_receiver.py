"""A computer app that carries the display's app saves it from its settings for a computer that lacks it: the dialog
starts in the Downloads folder, and the saved file is the carried archive, with nothing else left beside it."""

import time
import zipfile

import builds
from lab import LAB, computer, scenario, until
from popover import keep, keys, open_popover, window_box


@scenario
def save_receiver():
    archive = LAB / "Tavrin Receiver.zip"
    with zipfile.ZipFile(archive, "w") as carried:
        carried.writestr("Tavrin Receiver.app/Contents/Info.plist", "")
    downloads = computer.home / "Downloads"
    downloads.mkdir()
    # A computer app of its own, which carries the display's app in place of being it.
    app = builds.make(LAB / "sender/Tavrin.app", 5, builds.Team("maker"), resources=[archive], ZURUnified=False)
    sender = computer.start(app / "Contents/MacOS/Tavrin", "--role", "sender", "--log-stats")

    open_popover()
    keys("ctrl+comma")
    time.sleep(1)
    # Back from the settings page's first control is its last one, the about card's save button.
    keys("shift+Tab")
    keep("save-button")
    keys("space")
    until(lambda: window_box("Save As"), "the save dialog")
    time.sleep(1)
    computer.screenshot("save-dialog")
    keys("Return")

    saved = downloads / archive.name
    sender.await_log(f"receiver: build 5 saved to {saved}")
    assert saved.read_bytes() == archive.read_bytes()
    assert [path.name for path in downloads.iterdir()] == [archive.name]
    assert sender.stop() == 0

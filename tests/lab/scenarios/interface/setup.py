"""The computer's setup checklist as this lab finds it, in English and in Korean: no microphone driver is installed,
so the popover opens by itself at launch with the setup card; turning the receiver's microphone off in the settings
leaves nothing required, and the popover closes by itself again."""

import time

from lab import computer, scenario, until
from popover import keep, keys, popover, tab_showing_focus


def round_of(language):
    computer.set_defaults(cableOnly=False, language=language, forwardMicrophone=True, forwardCamera=True)
    sender = computer.start_app("sender", "--log-stats")
    sender.await_log("setup: microphone missing; the menu opens")
    until(popover, "the popover to open by itself")
    keep(f"{language}-setup")
    # "Install…", the switch of "Open at login", Settings and Quit, and round to "Install…" again.
    tab_showing_focus(5)
    keep(f"{language}-setup-focus")

    main = computer.screenshot(box=popover())
    keys("ctrl+comma")
    until(lambda: computer.screenshot(box=popover()) != main, "the settings page at its shortcut")
    keep(f"{language}-settings-setup")
    # Backwards from the about card's link, past the language picker, the menu bar's switch, the camera's and the
    # driver's "Install" under the switch of the receiver's microphone, is that switch; the camera lacks nothing.
    keys(*["shift+Tab"] * 6, "space")
    until(lambda: computer.defaults().get("forwardMicrophone") is False, "the microphone switch to be stored")
    sender.await_log("setup: all done; the menu closes")
    until(lambda: not popover(), "the popover to close by itself")
    assert sender.stop() == 0


@scenario
def setup():
    for language in ("english", "korean"):
        round_of(language)

"""The receiver as a stream that moves between links needs it: open to every wired link, and without pairing."""

from lab import computer, display, until
from peer import advertised


def start_open_receiver(*interfaces):
    """Answers the running receiver once the computer sees it on each of the interfaces."""
    for host in (computer, display):
        host.set_defaults(cableOnly=False)
    display.set_defaults(pairedOnly=False)
    receiver = display.start_app("receiver")
    until(lambda: set(interfaces) <= set(advertised()), f"the receiver on {' and '.join(interfaces)}")
    return receiver

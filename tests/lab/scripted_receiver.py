"""A receiver that a scenario scripts, message by message, on the display host. It shares no code with the app."""

import json

from lab import PATIENCE, display
from peer import HEADER, TYPES, _socket_on

NAMES = {number: name for name, number in TYPES.items()}


class ScriptedReceiver:
    """Listens on the display host and announces itself there as the receiver `name` with the device `identity`."""

    def __init__(self, name, identity, service="_tavrin._tcp"):
        self._listener = _socket_on(display)
        self._listener.bind(("0.0.0.0", 0))
        self._listener.listen()
        self._listener.settimeout(PATIENCE)
        port = self._listener.getsockname()[1]
        self._announcement = display.start("avahi-publish", "--service", name, service, port, "model=iMac",
                                           "panel=1920x1080", f"id={identity}")
        self._connection = None
        self.heard = []

    def accept(self):
        self._connection, _ = self._listener.accept()
        self._reader = self._connection.makefile("rb")

    def send(self, kind, payload=None, **record):
        payload = json.dumps(record).encode() if payload is None else payload
        self._connection.sendall(HEADER.pack(TYPES[kind], 0, len(payload)) + payload)

    def next(self):
        """The next message as (name, payload), or none when the sender closed the connection."""
        header = self._reader.read(HEADER.size)
        if len(header) < HEADER.size:
            return None
        kind, _, length = HEADER.unpack(header)
        message = (NAMES.get(kind, hex(kind)), self._reader.read(length))
        self.heard.append(message[0])
        return message

    def expect(self, kind):
        """The record of the next message of this kind; whatever comes before it is kept in `heard`."""
        while message := self.next():
            if message[0] == kind:
                return json.loads(message[1] or "{}")
        raise AssertionError(f"closed while waiting for {kind}; heard {self.heard}")

    def listen_to_the_end(self):
        """Reads until the sender closes the connection."""
        while self.next():
            pass

    def close(self):
        if self._connection:
            self._connection.close()
        self._listener.close()
        self._announcement.stop()


def welcome(name, identity, **fields):
    """A welcome as a 1080p display would give it."""
    return {"protocolVersion": 11, "name": name, "modelID": "iMac20,1", "marketingName": "iMac", "osVersion": "14.5",
            "gpuNames": [], "panelPixels": {"width": 1920, "height": 1080},
            "panelPoints": {"width": 1920, "height": 1080}, "hevcDecode": False, "h264Decode": False, "bc7": True,
            "hevcMain10Decode": False, "audioPlayback": False, "channelToken": 7, "receiverID": identity,
            "sleepsTogether": True, **fields}


# A measurement of 8 Gbit/s, as if the sender had probed the link.
PROBE_RESULT = {"bytes": 1_000_000_000, "seconds": 1.0}

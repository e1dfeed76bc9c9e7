"""A receiver that a scenario scripts, message by message, on the display host. It shares no code with the app."""

import json
import threading

from lab import PATIENCE, display
from peer import HEADER, TYPES, _socket_on

# What it says beyond what the lab's sender speaks.
TYPES = {**TYPES, "input": 0x2A, "pong": 0x41}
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

    def stream(self, identity):
        """Takes the sender's stream over the cable, as a receiver that shows nothing would, and then keeps it: reads
        everything in the background and answers the pings, so that messages of its own can go in between."""
        self.accept()
        self.expect("hello")
        self.send("welcome", **welcome("display", identity))
        # The last probe is the empty one.
        while (message := self.next()) and (message[0] != "probe" or message[1]):
            pass
        self.send("probeResult", **PROBE_RESULT)
        self.expect("config")
        self._writing = threading.Lock()
        threading.Thread(target=self._keep, daemon=True).start()

    def _keep(self):
        try:
            while message := self.next():
                if message[0] == "ping":
                    with self._writing:
                        self.send("pong", message[1])
        except OSError:
            pass

    def input(self, **event):
        """An `InputEvent` from the display, each member 0 or false but those given."""
        record = {"kind": "move", "x": 0.5, "y": 0.5, "button": 0, "clicks": 0, "buttons": 0, "dx": 0.0, "dy": 0.0,
                  "precise": False, "keyCode": 0, "isRepeat": False, "flags": 0, **event}
        with self._writing:
            self.send("input", json.dumps(record).encode())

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

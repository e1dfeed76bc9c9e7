"""A sender that a scenario scripts, message by message. It shares no code with the app."""

import ctypes
import json
import os
import queue
import socket
import struct
import threading

from lab import LAB, PATIENCE, computer, display, until

TYPES = {"hello": 0x01, "welcome": 0x02, "config": 0x03, "auth": 0x04, "authOK": 0x05, "pair": 0x06, "pairWrong": 0x08,
         "tileFrame": 0x10, "cursorPos": 0x20, "cursorImage": 0x21, "receiverOptions": 0x28, "setReceiverOptions": 0x29,
         "microphoneWanted": 0x2C, "camera": 0x2D, "cameraWanted": 0x2E, "probe": 0x30, "probeResult": 0x31, "ping": 0x40, "stats": 0x50, "senderStats": 0x51, "bye": 0x7F}
HEADER = struct.Struct("<BBxxI")
TILE = 64


BROWSE_TIME = 5


def advertised(service="_tavrin._tcp"):
    """The port and the text record that the computer sees, by the interface on which it sees them."""
    # A resolution that never comes, as of a record that a killed app left behind, holds avahi-browse up for good; what
    # it printed by then is the answer, and the caller asks again.
    lines = computer.run("timeout", "-s", "INT", BROWSE_TIME, "avahi-browse", "--terminate", "--parsable", "--resolve",
                         service, check=False).splitlines()
    rows = [line.split(";", 9) for line in lines if line.startswith("=")]
    return {row[1]: (int(row[8]), row[9]) for row in rows}


def start_receiver(*options):
    """Answers the running app and its port."""
    app = display.start_app("receiver", *options)
    app.await_log("Waiting for a sender")
    return app, until(lambda: advertised().get("thunderbolt0"), "the receiver on the cable")[0]


def _socket_on(host):
    """A socket stays in the network of the thread that made it."""
    made = queue.Queue()

    def make():
        with open(f"/proc/{(LAB / host.name / 'pid').read_text().strip()}/ns/net") as network:
            if ctypes.CDLL(None, use_errno=True).setns(network.fileno(), 0) != 0:
                raise OSError(os.strerror(ctypes.get_errno()))
        made.put(socket.socket())

    threading.Thread(target=make).start()
    return made.get(timeout=PATIENCE)


class Peer:
    def __init__(self, address, port, host=computer, source=None):
        """`source` is an address of the host's own to connect from, as another computer on its network would."""
        self._socket = _socket_on(host)
        self._socket.settimeout(PATIENCE)
        if source:
            self._socket.bind((source, 0))
        self._socket.connect((address, port))
        self._reader = self._socket.makefile("rb")
        self._writing = threading.Lock()
        self._gone = threading.Event()
        threading.Thread(target=self._ping, daemon=True).start()

    def _ping(self):
        try:
            while not self._gone.wait(0.25):
                self.send("ping", bytes(8))
        except OSError:
            pass

    def send(self, kind, payload=None, **record):
        payload = json.dumps(record).encode() if payload is None else payload
        with self._writing:
            self._socket.sendall(HEADER.pack(TYPES[kind], 0, len(payload)) + payload)

    def _next(self):
        try:
            header = self._reader.read(HEADER.size)
        except ConnectionResetError:
            return None
        if not header:
            return None
        kind, _, length = HEADER.unpack(header)
        return kind, self._reader.read(length)

    def expect(self, kind):
        """Answers the record of the next message of this kind, skipping all others."""
        def arrived():
            message = self._next()
            assert message, f"closed while waiting for {kind}"
            assert message[0] != TYPES["bye"] or kind == "bye", f"{message[1]} while waiting for {kind}"
            return message if message[0] == TYPES[kind] else None
        return json.loads(until(arrived, kind)[1] or "{}")

    def is_closed_without_a_word(self):
        return self._next() is None

    def heard(self):
        """Answers the names of the messages that arrive until the receiver closes the connection."""
        names = {number: name for name, number in TYPES.items()}
        kinds = []
        while (message := self._next()) is not None:
            kinds.append(names.get(message[0], hex(message[0])))
        return kinds

    def hello(self, name="Laptop", **flags):
        self.send("hello", protocolVersion=11, name=name, model="Script", osVersion="1", **flags)
        return self.expect("welcome")

    def show(self, size, colours):
        """Starts a stream of upright stripes, in colours that BC1 holds exactly."""
        width, height = size
        self.send("config", path="tile", streamPixels={"width": width, "height": height}, linkKind="thunderbolt",
                  test=False, frameRate=60)
        stripes = b"".join(_bc1_block(colour) * (width // 4 // len(colours)) for colour in colours)
        blocks = stripes * (height // 4)
        rows = -(-height // TILE)
        header = struct.pack("<IHHBBH", 0, width, height, TILE // 4, 1, rows)
        header += b"".join(struct.pack("<HHHBx", row, 0, width // TILE, 1) for row in range(rows))
        header += struct.pack("<II", len(blocks), 0)
        self.send("tileFrame", header + bytes(-len(header) % 16) + blocks)

    def cursor(self, png, x, y, hot=(0, 0)):
        """Shows the pointer with that PNG at the fraction (x, y) of the picture."""
        width, height = struct.unpack(">II", png[16:24])
        self.send("cursorImage", struct.pack("<HHHH", width, height, *hot) + png)
        self.send("cursorPos", struct.pack("<ffB", x, y, 1))

    def drop(self):
        """Goes silent and away, as over a cable that was pulled."""
        self._gone.set()
        self._socket.close()

    def bye(self, **record):
        self._gone.set()
        self.send("bye", **{"reason": "done", "pause": False, "relink": False, **record})
        while self._next():
            pass


def _bc1_block(colour):
    red, green, blue = colour
    packed = red >> 3 << 11 | green >> 2 << 5 | blue >> 3
    return struct.pack("<HHI", packed, 0, 0)


def shows_stripes(colours):
    """Whether they fill the display's screen, from corner to corner."""
    picture = display.screenshot()
    width = picture.width // len(colours)
    return all(max(abs(a - b) for a, b in zip(picture.getpixel((x, y)), colour)) <= 2
               for index, colour in enumerate(colours)
               for x in (index * width, (index + 1) * width - 1)
               for y in (0, picture.height // 2, picture.height - 1))

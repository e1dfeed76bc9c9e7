"""Frames that programs on the computer record from the virtual camera, and whether they show the display's test
camera picture."""

from lab import LAB, computer

# GStreamer scales each frame down to this, as raw RGB, so that a few seconds of them stay small.
WIDTH, HEIGHT = 320, 180
# The test camera's four quarters, left to right and top to bottom.
QUARTERS = {(WIDTH // 4, HEIGHT // 4): (255, 0, 0), (3 * WIDTH // 4, HEIGHT // 4): (0, 255, 0),
            (WIDTH // 4, 3 * HEIGHT // 4): (0, 0, 255), (3 * WIDTH // 4, 3 * HEIGHT // 4): (255, 255, 255)}
# Two codings and a scaling lie between the test picture and ours.
TOLERANCE = 48


def last_frame(out):
    size = WIDTH * HEIGHT * 3
    data = out.read_bytes() if out.exists() else b""
    return data[-size:] if len(data) >= size else None


def recorded_frame(frames=45):
    """The last of some frames that GStreamer records from the virtual camera through PipeWire, or None."""
    out = LAB / "camera.rgb"
    out.unlink(missing_ok=True)
    computer.run("timeout", "20", "gst-launch-1.0", "-q", "pipewiresrc", "target-object=corvane.tavrin.camera",
                 f"num-buffers={frames}", "!", "videoconvert", "!", "videoscale", "!",
                 f"video/x-raw,format=RGB,width={WIDTH},height={HEIGHT}", "!", "filesink", f"location={out}",
                 check=False)
    return last_frame(out)


def v4l2_frame(frames=45):
    """The last of some frames that FFmpeg records from /dev/video0 through pw-v4l2, or None. The lab has no V4L2
    device at all, so only pw-v4l2 can answer."""
    out = LAB / "camera-v4l2.rgb"
    out.unlink(missing_ok=True)
    computer.run("timeout", "20", "pw-v4l2", "ffmpeg", "-loglevel", "error", "-y", "-f", "v4l2", "-i", "/dev/video0",
                 "-frames:v", frames, "-vf", f"scale={WIDTH}:{HEIGHT}", "-pix_fmt", "rgb24", "-f", "rawvideo", out,
                 check=False)
    return last_frame(out)


def pixel(frame, x, y):
    place = (y * WIDTH + x) * 3
    return tuple(frame[place:place + 3])


def shows_test_picture(frame):
    return frame is not None and all(
        max(abs(a - b) for a, b in zip(pixel(frame, x, y), color)) <= TOLERANCE for (x, y), color in QUARTERS.items())


def is_black(frame):
    return frame is not None and max(frame) <= 40

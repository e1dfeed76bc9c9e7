"""The lab itself: two separate desktops that find each other over each cable, and only while it is plugged in."""

from lab import computer, display, scenario, until


def sees_service(interface):
    return f"+;{interface};" in computer.run("avahi-browse", "--terminate", "--parsable", "_lab._tcp")


@scenario
def two_desktops():
    display.start("xlogo", "-bg", "red", "-fg", "red", "-geometry", "800x600+600+200")
    until(lambda: display.screenshot().getpixel((900, 500)) == (255, 0, 0), "the window on the display")
    assert computer.screenshot().getpixel((900, 500)) != (255, 0, 0)
    assert list(computer.monitors().values()) == [(0, 0, 1920, 1080)]

    display.start("avahi-publish", "--service", "panel", "_lab._tcp", "9")
    for cable in ("thunderbolt0", "eth1"):
        until(lambda: sees_service(cable), f"the service on {cable}")
    assert computer.run("readlink", "/sys/class/net/thunderbolt0/device/driver").strip().endswith("thunderbolt-net")

    display.set_link("thunderbolt0", up=False)
    until(lambda: computer.run("cat", "/sys/class/net/thunderbolt0/carrier").strip() == "0", "the carrier to drop")

    for host in (computer, display):
        assert host.run("pactl", "get-default-sink").strip() == "speakers"

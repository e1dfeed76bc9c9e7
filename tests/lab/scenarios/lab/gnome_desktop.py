# LAB_GNOME=computer
"""The lab's GNOME host: GNOME Shell on Wayland answers on the computer's session bus with its overview closed, shows a
Wayland client's window in its screenshots, and runs X clients in its Xwayland, while the display keeps its X11 desktop."""

import numpy

from lab import computer, display, scenario, until

RED = (255, 0, 0)
# A Wayland client of GTK's, wherever the shell places it.
PAINTER = """
import gi
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk
window = Gtk.Window(title="red")
window.set_decorated(False)
window.set_default_size(800, 600)
window.override_background_color(Gtk.StateFlags.NORMAL, Gdk.RGBA(1, 0, 0, 1))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


def red_pixels(host):
    return numpy.count_nonzero(numpy.all(numpy.asarray(host.screenshot()) == RED, axis=-1))


def shell_property(name):
    return computer.run("gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
                        "--method", "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", name).strip()


@scenario
def gnome_desktop():
    assert computer.gnome and not display.gnome
    assert shell_property("ShellVersion").startswith("(<'")
    assert shell_property("OverviewActive") == "(<false>,)"
    session = computer.run("sh", "-c", "echo $XDG_SESSION_TYPE $XDG_CURRENT_DESKTOP $WAYLAND_DISPLAY $DISPLAY").split()
    assert session == ["wayland", "GNOME", "wayland-0", computer.screen]
    assert list(computer.monitors().values()) == [(0, 0, 1920, 1080)]

    assert red_pixels(computer) == 0
    painter = computer.start("/usr/bin/python3", "-c", PAINTER, GDK_BACKEND="wayland")
    until(lambda: red_pixels(computer) == 800 * 600, "the Wayland client's window")
    assert painter.running()
    # Xwayland runs no window of the painter's: it is a Wayland client, not an X one.
    assert "red" not in computer.run("xwininfo", "-root", "-tree")

    computer.start("xlogo", "-bg", "blue", "-fg", "blue", "-geometry", "200x200")
    until(lambda: "xlogo" in computer.run("xwininfo", "-root", "-tree"), "an X client on Xwayland")
    assert red_pixels(display) == 0

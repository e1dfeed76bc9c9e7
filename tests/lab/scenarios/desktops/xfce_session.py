"""XFCE's session manager saves with the session every program that asks it to, and starts each again at the next
login by the command that the program gave. The app opens at login by its own entry, so it asks for nothing: a saved
session holds no command of it, which would start a copy beside the entry's, or fail on the app's bare name."""
# LAB_DESKTOP=xfce

from lab import computer, scenario, until

SESSIONS = computer.home / ".cache/sessions"


def save_session():
    """As XFCE saves the session at log-out; answers what it wrote."""
    computer.run("gdbus", "call", "--session", "--dest", "org.xfce.SessionManager", "--object-path",
                 "/org/xfce/SessionManager", "--method", "org.xfce.Session.Manager.Checkpoint", "")
    return until(lambda: next(SESSIONS.glob("xfce4-session-*"), None), "the saved session").read_text()


@scenario
def xfce_session():
    sender = computer.start_app("sender", "--log-stats")
    sender.await_log("the menu opens")
    saved = save_session()
    assert "xfwm4" in saved, saved
    assert "Tavrin" not in saved, saved
    assert sender.stop() == 0

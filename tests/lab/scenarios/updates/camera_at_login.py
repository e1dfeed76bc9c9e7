"""The virtual camera comes with the app: each launch starts the camera's unit while camera lending is on, so a login
to a desktop that never starts graphical-session.target, as XFCE, MATE, LXQt and Cinnamon do not, has the camera
running as soon as the app has opened at login, as GNOME's has."""

import user_manager
from lab import APP, computer, scenario, until

UNIT = "corvane.tavrin.service"
CAMERA = "corvane.tavrin.camera.service"


@scenario
def camera_at_login():
    computer.set_defaults(role="sender", forwardCamera=True)
    user_manager.start(computer, UNIT, CAMERA)
    computer.run(APP, "--role", "sender", "--install-agent")

    user_manager.log_in(computer, XDG_SESSION_TYPE="x11", XDG_CURRENT_DESKTOP="XFCE")
    until(lambda: user_manager.main_pid(computer, UNIT), "the agent to start the app")
    until(lambda: user_manager.state(computer, CAMERA) == "active", "the camera to start with the app")
    assert user_manager.state(computer, "graphical-session.target") == "inactive"
    user_manager.systemctl(computer, "stop", UNIT)
    until(lambda: user_manager.state(computer, UNIT) == "inactive", "the app to end")

"""A stream kept on Ethernet by choice goes on over the cable when the Ethernet cable is pulled: the session, the added
display and the picture all carry on."""

from desktop import added_box, open_window, shows_the_window, start_stream
from lab import computer, display, scenario, until
from links import start_open_receiver


@scenario
def link_lost():
    receiver = start_open_receiver("eth1", "thunderbolt0")

    _, sender, _ = start_stream("--link", "ethernet", over="eth1", receiver=receiver)
    before = open_window("Streamed over Ethernet")
    until(shows_the_window, "the window over Ethernet")

    computer.set_link("eth1", up=False)
    sender.await_log(r"link lost \(.*\), resuming")
    sender.await_log("resumed to thunderbolt via thunderbolt0")
    assert added_box(), "the added display stays"
    before.stop()
    open_window("Carried on over the cable")
    until(shows_the_window, "the window drawn after the loss")
    display.screenshot("carried-on")
    log = sender.log()
    assert log.count("session streaming to") == 1 and "session ended" not in log, log
    assert sender.stop() == 0

#!/usr/bin/python3
"""Another program's side of a DDE conversation on the session bus, for the DDE layer's tests.

Usage: dde_peer.py MODE SERVICE [ARGS...]; every line it prints is one JSON object. Every wait has a
limit: the peer gives up and exits with 2 after LIMIT seconds.
  watch SERVICE TOPIC ITEM COUNT ACK  advises ITEM, prints {"ready"}, then each notice with its arrival
                                      time; acknowledges each when ACK is "ack"; ends 1.5 s after COUNT notices
  traffic SERVICE                     a conversation on topic "system": advise, poke, a notice of the
                                      program's own, a request in another format, a disconnect
  foreign SERVICE MACRO               one call of every method of the topic "System" and of "/" (the macro
                                      for Execute), printing each method with the error name it got or
                                      "answered"
  serve SERVICE TOPIC                 a server of TOPIC whose items all read "bereit" and that never
                                      answers a poke (for a client that starts its server)
"""
import json
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "com.quarnetix.Dde"
LIMIT = 20

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
loop = GLib.MainLoop()


def say(**fields):
    print(json.dumps(fields), flush=True)


def give_up():
    say(error="time limit")
    sys.exit(2)


def bus_name(service):
    return "com.quarnetix." + service


def topic_path(topic):
    return "/" + topic


def conversation(service, topic):
    proxy = bus.get_object(bus_name(service), topic_path(topic), introspect=False)
    return dbus.Interface(proxy, IFACE)


def on_notice(service, topic, handler):
    bus.add_signal_receiver(handler, signal_name="Advise", dbus_interface=IFACE,
                            bus_name=bus_name(service), path=topic_path(topic))


def watch(service, topic, item, count, ack):
    conv = conversation(service, topic)
    conv.Connect()
    got = []

    def notice(name, text):
        got.append(name)
        say(item=str(name), text=str(text), t=time.monotonic())
        if ack == "ack":
            conv.Ack(name)
        if len(got) >= count:
            # The conversation stays a while, so that the test sees the server settle.
            GLib.timeout_add(1500, loop.quit)

    on_notice(service, topic, notice)
    conv.AdviseStart(item, dbus.UInt32(1), dbus.UInt32(8))
    say(ready=True)
    GLib.timeout_add_seconds(LIMIT, give_up)
    loop.run()
    conv.Disconnect()


def traffic(service):
    conv = conversation(service, "system")
    notices = []

    def notice(name, text):
        notices.append(str(text))
        conv.Ack(name)
        loop.quit()

    on_notice(service, "system", notice)
    say(topic=str(conv.Connect()))
    conv.AdviseStart("Measuring", dbus.UInt32(1), dbus.UInt32(8))
    conv.Poke("Measuring", dbus.UInt32(1), "Start")
    GLib.timeout_add_seconds(LIMIT, give_up)
    loop.run()
    say(ready=True, notices=notices)
    loop.run()
    try:
        conv.Request("Version", dbus.UInt32(13))
        say(other_format="data")
    except dbus.DBusException as error:
        say(other_format=error.get_dbus_name())
    say(notices=notices, measuring=str(conv.Request("Measuring", dbus.UInt32(1))))
    conv.Disconnect()


def foreign(service, macro):
    text = dbus.UInt32(1)
    calls = [("/System", "Connect", []), ("/System", "Request", ["Force", text]),
             ("/System", "Poke", ["Force", text, "Fremd"]), ("/System", "AdviseStart", ["Force", text, text]),
             ("/System", "AdviseStop", ["Force"]), ("/System", "Ack", ["Force"]),
             ("/System", "Execute", [macro]), ("/", "WildConnect", ["System"]), ("/System", "Disconnect", [])]
    for path, method, arguments in calls:
        proxy = dbus.Interface(bus.get_object(bus_name(service), path, introspect=False), IFACE)
        try:
            getattr(proxy, method)(*arguments)
            say(method=method, answer="answered")
        except dbus.DBusException as error:
            say(method=method, answer=error.get_dbus_name())


class Topic(dbus.service.Object):
    def __init__(self, path):
        super().__init__(bus, path)

    @dbus.service.method(IFACE, in_signature="", out_signature="s")
    def Connect(self):
        return "Answer"

    @dbus.service.method(IFACE, in_signature="")
    def Disconnect(self):
        pass

    @dbus.service.method(IFACE, in_signature="suu")
    def AdviseStart(self, item, fmt, flags):
        pass

    @dbus.service.method(IFACE, in_signature="su", out_signature="s")
    def Request(self, item, fmt):
        return "bereit"

    # A server that hangs: pokes are never answered.
    @dbus.service.method(IFACE, in_signature="sus", async_callbacks=("ok", "failed"))
    def Poke(self, item, fmt, text, ok, failed):
        say(poke=str(text))


def serve(service, topic):
    name = dbus.service.BusName(bus_name(service), bus)
    Topic(topic_path(topic))
    GLib.timeout_add_seconds(LIMIT, loop.quit)
    loop.run()
    del name


def main():
    mode, service = sys.argv[1], sys.argv[2]
    if mode == "watch":
        watch(service, sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6])
    elif mode == "traffic":
        traffic(service)
    elif mode == "foreign":
        foreign(service, sys.argv[3])
    elif mode == "serve":
        serve(service, sys.argv[3])


main()

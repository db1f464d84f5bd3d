#!/usr/bin/python3
"""A stand-in of the localisation tool on the session bus: the DDE topic "Localize" of SERVICE as the
program's link sees it, and a control object for the test.

Usage: local_tool.py SERVICE PRESENT LIMIT
PRESENT is the record "Update" holds from the start (its lines as a JSON list). The tool answers a
request of "Update" with the record it sent last, records every poke, and sends records as notices of
"Update" to the clients that advised it. It prints {"ready": true} once it serves, and ends after LIMIT
seconds at the latest.

The control object "/Control" (interface com.quarnetix.Test.Tool): Send(lines) sends a record;
Pokes(item) the texts poked into the item; Quit() gives up the service, as a tool that ends; Hang(on)
leaves every later poke unanswered, as a tool that hangs.
"""
import json
import sys

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "com.quarnetix.Dde"
CONTROL = "com.quarnetix.Test.Tool"

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
loop = GLib.MainLoop()


class Tool(dbus.service.Object):
    SUPPORTS_MULTIPLE_OBJECT_PATHS = True

    def __init__(self, present):
        super().__init__(bus, "/Localize")
        self.update = "\r\n".join(present)
        self.pokes = []
        self.advised = set()
        self.hung = False

    @dbus.service.method(IFACE, in_signature="", out_signature="s")
    def Connect(self):
        return "Localize"

    @dbus.service.method(IFACE, in_signature="", sender_keyword="sender")
    def Disconnect(self, sender):
        self.advised.discard(sender)

    @dbus.service.method(IFACE, in_signature="suu", sender_keyword="sender")
    def AdviseStart(self, item, fmt, flags, sender):
        if item != "Update" or fmt != 1:
            raise dbus.DBusException("Nur Update", name="com.quarnetix.Dde.Error.UnknownItem")
        self.advised.add(sender)

    @dbus.service.method(IFACE, in_signature="s", sender_keyword="sender")
    def AdviseStop(self, item, sender):
        self.advised.discard(sender)

    @dbus.service.method(IFACE, in_signature="s")
    def Ack(self, item):
        pass

    @dbus.service.method(IFACE, in_signature="su", out_signature="s")
    def Request(self, item, fmt):
        return self.update if item == "Update" else ""

    @dbus.service.method(IFACE, in_signature="sus", async_callbacks=("ok", "failed"))
    def Poke(self, item, fmt, text, ok, failed):
        self.pokes.append((str(item), str(text)))
        if not self.hung:
            ok()

    @dbus.service.method(CONTROL, in_signature="as")
    def Send(self, lines):
        self.update = "\r\n".join(lines)
        for client in self.advised:
            notice = dbus.lowlevel.SignalMessage("/Localize", IFACE, "Advise")
            notice.set_destination(client)
            notice.append("Update", self.update, signature="ss")
            bus.send_message(notice)

    @dbus.service.method(CONTROL, in_signature="s", out_signature="as")
    def Pokes(self, item):
        return [text for name, text in self.pokes if name == item]

    @dbus.service.method(CONTROL, in_signature="b")
    def Hang(self, on):
        self.hung = on

    @dbus.service.method(CONTROL, in_signature="")
    def Quit(self):
        bus.release_name(name)


tool = Tool(json.loads(sys.argv[2]))
# The control object shares the tool's object: both interfaces on "/Localize" and "/Control".
tool.add_to_connection(bus, "/Control")
name = "com.quarnetix." + sys.argv[1]
bus.request_name(name, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
print(json.dumps({"ready": True}), flush=True)
GLib.timeout_add_seconds(int(sys.argv[3]), loop.quit)
loop.run()

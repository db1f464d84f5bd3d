#!/usr/bin/python3
"""A line controller that drives the running program over its DDE topic "System" on the session bus.

Usage: program_peer.py SERVICE OBJECT SERIES LIMIT
It advises MeasState, Force, Saved and Error (acknowledging every notice), pokes the object and the
series of the next measurement, opens the measuring window with the macro [Measure], measures with
"Start" and "Stop" and files the result with "Save". It prints one JSON object: the notices in their
order and the texts of ObjectName and SerialNumber after the filing, or an error and the notices so
far. Every wait ends after LIMIT seconds.
"""
import json
import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

IFACE = "com.quarnetix.Dde"
service, obj, series, limit = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
conv = dbus.Interface(bus.get_object("com.quarnetix." + service, "/System", introspect=False), IFACE)
notices = []


def notice(item, text):
    notices.append([str(item), str(text)])
    conv.Ack(item)


def finish(**fields):
    print(json.dumps(dict(notices=notices, **fields)), flush=True)
    sys.exit(0 if "error" not in fields else 2)


def wait_for(item, accepted):
    """Waits for a notice of item whose text is one of accepted; its text."""
    context = GLib.MainContext.default()
    wake = GLib.timeout_add(100, lambda: True)
    deadline = time.monotonic() + limit
    seen = 0
    try:
        while time.monotonic() < deadline:
            for name, text in notices[seen:]:
                seen += 1
                if name == item and text in accepted:
                    return text
            context.iteration(True)
    finally:
        GLib.source_remove(wake)
    finish(error="no %s of %s" % (item, accepted))


def poke(item, text):
    conv.Poke(item, dbus.UInt32(1), text)


bus.add_signal_receiver(notice, signal_name="Advise", dbus_interface=IFACE,
                        bus_name="com.quarnetix." + service, path="/System")
conv.Connect()
for item in ("MeasState", "Force", "Saved", "Error"):
    conv.AdviseStart(item, dbus.UInt32(1), dbus.UInt32(8))
poke("ObjectName", obj)
poke("SerialNumber", series)
conv.Execute("[Measure]")
wait_for("MeasState", {"Ready"})
poke("Measuring", "Start")
# The simulated box's run may end by itself before the stop arrives.
done = {"Ok", "Nok"}
if wait_for("MeasState", {"Measure"} | done) == "Measure":
    poke("Measuring", "Stop")
    wait_for("MeasState", done)
poke("Measuring", "Save")
wait_for("Saved", {"T"})
# The filing took the object and the series: both items are empty again.
taken = {item: str(conv.Request(item, dbus.UInt32(1))) for item in ("ObjectName", "SerialNumber")}
conv.Disconnect()
finish(taken=taken)

#!/usr/bin/python3
"""A user's first result database, made in the running program over its automation server.

Usage: first_database.py PROGRAM CLIENT NAME LIMIT
As the run command does, it registers the template processor with CLIENT ("--register") and starts
PROGRAM; then, over the automation server on the session bus, "Datenbank erzeugen" makes the SQLite
database NAME ("Weiter", then "Fertig" opens it and stores its connection), and "Datenbank verbinden"
connects to it again and stores that. It prints one JSON object: the result text of the creation window,
the registration's output and the program's exit code, or an error. Every wait ends after LIMIT seconds.
"""
import json
import subprocess
import sys
import time

import dbus

program, client, name, limit = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
REMOTE = "com.quarnetix.Morvellant.Remote"
facts = {}


instance = None


def finish(**fields):
    if instance is not None and instance.poll() is None:
        instance.kill()
    facts.update(fields)
    print(json.dumps(facts), flush=True)
    sys.exit(0 if "error" not in fields else 2)


def until(what, step):
    """Repeats step until it answers something true without a D-Bus error; its answer."""
    deadline = time.monotonic() + limit
    last = None
    while time.monotonic() < deadline:
        try:
            answer = step()
            if answer:
                return answer
        except dbus.DBusException as error:
            last = str(error)
        time.sleep(0.2)
    finish(error="%s: %s" % (what, last))


registered = subprocess.run([client, "--register"], capture_output=True, text=True)
facts["register"] = registered.stdout.strip() + registered.stderr.strip()
if registered.returncode != 0:
    finish(error="registration failed")

instance = subprocess.Popen([program, "-SafeStart"])
bus = dbus.SessionBus()
until("automation server", lambda: bus.name_has_owner(REMOTE) or instance.poll() is not None)
if instance.poll() is not None:
    finish(error="the program ended at start", exit=instance.returncode)
# No introspection: on a loaded machine its answer may come too late, and the calls then guessed their
# signatures from Python's types (a string for the variant of SetControl). They name them instead.
remote = dbus.Interface(bus.get_object(REMOTE, "/Remote", introspect=False), "com.quarnetix.Remote")


def set_control(form, control, value):
    remote.SetControl(form, control, value, signature="ssv")


remote.ExecAction("Main", "Creation")
until("Datenbank erzeugen", lambda: set_control("Creation", "EditDbName", name) or True)
set_control("Creation", "ButtonOk", True)
facts["result"] = str(until("Ergebnis", lambda: remote.GetControl("Creation", "TextResult")))
set_control("Creation", "ButtonOk", True)

remote.ExecAction("Main", "Connect")
until("Datenbank verbinden", lambda: remote.GetControl("Connect", "ButtonOk.Enabled"))
set_control("Connect", "ButtonOk", True)

remote.Release()
dde = dbus.Interface(bus.get_object("com.quarnetix.Morvellant", "/System", introspect=False), "com.quarnetix.Dde")
dde.Execute("[Exit]")
try:
    code = instance.wait(limit)
except subprocess.TimeoutExpired:
    finish(error="the program did not end")
finish(exit=code)

#!/usr/bin/python3
"""Runs Orvane on its simulator and listens as a screen reader does, over AT-SPI.

Started inside a private X server and D-Bus session (see run_under_atspi.sh). Reads the
frequency, meters and Transmit from the accessibility tree, records the events while the
frequency changes, a banner appears and the radio is keyed, and exits non-zero with what was
missing. Every wait has a deadline; nothing waits for a fixed time.
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

DEADLINE_SECONDS = 30


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            yield from walk(node.getChildAtIndex(i), depth + 1)
        except Exception:  # a child that went away while walking
            continue


def find(app, role, name=None):
    for node in walk(app):
        try:
            if node.getRole() == role and (name is None or node.name == name):
                return node
        except Exception:
            continue
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


class Listener:
    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(
            self.record, "object:text-changed", "object:property-change:accessible-value",
            "object:state-changed:showing", "object:state-changed:checked")

    def record(self, event):
        try:
            source = event.source
            self.events.append((event.type, source.getRole(), source.name, event.detail1))
        except Exception:
            pass

    def since(self, mark):
        return self.events[mark:]


def spin(until, seconds=DEADLINE_SECONDS):
    """Runs the event loop until `until()` holds or the deadline passes."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        result = until()
        if result:
            return result
        context.iteration(False)
        time.sleep(0.02)
    return None


def main():
    program = sys.argv[1]
    failures = []
    home = tempfile.mkdtemp(prefix="orvane-atspi-")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, HOME=home)
    listener = Listener()
    orvane = subprocess.Popen([program, "--simulator", "--connect"], env=env)
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        app = spin(lambda: next((a for a in desktop if a is not None and
                                 a.name.lower().startswith("orvane")), None))
        if app is None:
            print("FAIL: Orvane never appeared on the AT-SPI bus")
            return 1

        def connected_frequency():
            node = find(app, pyatspi.ROLE_SPIN_BUTTON, "Frequency")
            if node is not None and node.queryValue().currentValue > 0:
                return node
            return None

        frequency = spin(connected_frequency)
        if frequency is None:
            print("FAIL: no Frequency spin button with a value")
            return 1
        before = text_of(frequency)
        if not before.endswith("megahertz"):
            failures.append(f"the frequency's text is {before!r}")
        def spoken(events):
            return [e[2] for e in events if e[0].startswith("object:state-changed:showing")
                    and e[1] == pyatspi.ROLE_NOTIFICATION and e[3] == 1]

        # The simulator has no radio sound device, so the receive audio's banner comes up.
        banner = spin(lambda: [line for line in spoken(listener.events)
                               if line.startswith("Receiver audio unavailable")])
        if not banner:
            failures.append(f"no banner was spoken: {spoken(listener.events)}")
        elif len(banner) != 1:
            failures.append(f"the banner was spoken {len(banner)} times")
        print("spoken while connecting:", spoken(listener.events))

        mark = len(listener.events)
        actions = frequency.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if "Increase" not in names:
            failures.append(f"the frequency has no Increase action: {names}")
        else:
            actions.doAction(names.index("Increase"))
            changed = spin(lambda: [e for e in listener.since(mark)
                                    if e[0].startswith("object:text-changed:insert")
                                    and e[1] == pyatspi.ROLE_SPIN_BUTTON])
            if not changed:
                failures.append("no text-changed event from the frequency")
            if not spin(lambda: text_of(frequency) != before, 5):
                failures.append("the frequency's text did not change")
            if not [e for e in listener.since(mark) if "accessible-value" in e[0]]:
                failures.append("no value-change event from the frequency")

        meter = find(app, pyatspi.ROLE_PROGRESS_BAR, "S")
        if meter is None:
            failures.append("the S meter is no level bar")
        elif not text_of(meter):
            failures.append("the S meter has no reading in its text")

        # Qt 6.4 gives a checkable button the check box's role, checked while keyed.
        transmit = (find(app, pyatspi.ROLE_TOGGLE_BUTTON, "Transmit")
                    or find(app, pyatspi.ROLE_CHECK_BOX, "Transmit"))
        if transmit is None:
            failures.append("Transmit is no toggle")
        else:
            mark = len(listener.events)
            press = transmit.queryAction()
            print("Transmit's actions:", [press.getName(i) for i in range(press.nActions)])
            press.doAction(0)
            said = spin(lambda: spoken(listener.since(mark)))
            if not said:
                failures.append("keying spoke nothing")
            print("keying spoke:", said)
            keyed = spin(lambda: transmit.getState().contains(pyatspi.STATE_CHECKED), 5)
            # Without a radio sound device the simulator's radio refuses the microphone: keying,
            # unkeying and the refusal are all spoken, and Transmit ends unchecked.
            if said and "Transmitting" in said and "Receiving" not in said and not keyed:
                failures.append("keyed, but Transmit is not checked")
            if said and "Receiving" in said and keyed:
                failures.append("unkeyed, but Transmit is still checked")
            if keyed:
                press.doAction(0)
                if not spin(lambda: not transmit.getState().contains(pyatspi.STATE_CHECKED), 5):
                    failures.append("unkeying left Transmit pressed")
    finally:
        orvane.terminate()
        try:
            orvane.wait(10)
        except subprocess.TimeoutExpired:
            orvane.kill()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

"""The running program as a screen reader sees it, over AT-SPI.

Started by accessibility_test.sh with the program already running (--pid)
in --folder. Every AT-SPI call runs under a deadline: a call that does not
answer in time (a program stuck in a loop) fails the test at once instead
of hanging it. Prints one line per failed check and a closing count.
"""

import argparse
import os
import subprocess
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

CALL_SECONDS = 5

_deadline = [None, ""]


def _watchdog():
    while True:
        time.sleep(0.05)
        deadline, what = _deadline
        if deadline is not None and time.monotonic() > deadline:
            print("FAIL: no answer within %d s to %s" % (CALL_SECONDS, what),
                  flush=True)
            os._exit(1)


def call(what, fn, *args):
    """fn(*args), failing the whole test if it does not return in time."""
    _deadline[1] = what
    _deadline[0] = time.monotonic() + CALL_SECONDS
    try:
        return fn(*args)
    finally:
        _deadline[0] = None


class Stop(Exception):
    """Ends a sequence of steps that cannot go on after a failed one."""


failures = []
passed = [0]


def check(condition, message):
    if condition:
        passed[0] += 1
    else:
        failures.append(message)
        print("FAIL: " + message, flush=True)


# --- the tree ---------------------------------------------------------------

def role(acc):
    return call("getRoleName", acc.getRoleName)


def name(acc):
    return call("name", lambda: acc.name)


def description(acc):
    return call("description", lambda: acc.description)


def children(acc):
    count = call("childCount", lambda: acc.childCount)
    return [call("getChildAtIndex", acc.getChildAtIndex, i)
            for i in range(count)]


def descendants(acc):
    found = []
    for child in children(acc):
        if child is None:
            continue
        found.append(child)
        found.extend(descendants(child))
    return found


def relations(acc):
    """{relation name: [target names]}"""
    result = {}
    for relation in call("getRelationSet", acc.getRelationSet):
        kind = call("getRelationType", relation.getRelationType)
        kind_name = str(kind.value_nick if hasattr(kind, "value_nick")
                        else kind)
        targets = [call("getTarget", relation.getTarget, i)
                   for i in range(relation.getNTargets())]
        result.setdefault(kind_name, []).extend(
            name(target) for target in targets)
    return result


def states(acc):
    return call("getState", acc.getState)


def pump(seconds):
    """Runs the event loop for about `seconds`, so that events arrive."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def wait_for_quietly(predicate, seconds):
    """The predicate's first true value within `seconds`, the bus's events
    handled meanwhile; None on a time-out, for the caller to judge."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        value = predicate()
        if value:
            return value
        time.sleep(0.02)
    return None


def wait_for(what, predicate, seconds=10):
    value = wait_for_quietly(predicate, seconds)
    if not value:
        check(False, "timed out waiting for " + what)
        return None
    return value


def find_application(pid):
    desktop = call("getDesktop", pyatspi.Registry.getDesktop, 0)

    def search():
        for app in children(desktop):
            if app is not None and call("get_process_id",
                                        app.get_process_id) == pid:
                return app
        return None
    return wait_for("the program on the accessibility bus", search, 30)


def by_role_and_name(nodes, role_name, wanted):
    return [n for n in nodes if role(n) == role_name and name(n) == wanted]


def one(nodes, role_name, wanted):
    found = by_role_and_name(nodes, role_name, wanted)
    check(len(found) == 1, "%d %s named %r, expected one"
          % (len(found), role_name, wanted))
    return found[0] if found else None


# --- text -------------------------------------------------------------------

BOUNDARIES = [
    ("CHAR", pyatspi.TEXT_BOUNDARY_CHAR),
    ("WORD_START", pyatspi.TEXT_BOUNDARY_WORD_START),
    ("WORD_END", pyatspi.TEXT_BOUNDARY_WORD_END),
    ("SENTENCE_START", pyatspi.TEXT_BOUNDARY_SENTENCE_START),
    ("SENTENCE_END", pyatspi.TEXT_BOUNDARY_SENTENCE_END),
    ("LINE_START", pyatspi.TEXT_BOUNDARY_LINE_START),
    ("LINE_END", pyatspi.TEXT_BOUNDARY_LINE_END),
]


def check_text_queries(edit, label):
    """Every query at every offset answers, with a piece of the text that
    holds the offset (or is empty at the end)."""
    text = call("queryText", edit.queryText)
    content = call("getText", text.getText, 0, -1)
    length = call("characterCount", lambda: text.characterCount)
    check(length == len(content), "%s: %d characters but %r"
          % (label, length, content))
    for boundary_name, boundary in BOUNDARIES:
        pieces = []
        for offset in range(length + 1):
            for how, query in (("at", text.getTextAtOffset),
                               ("before", text.getTextBeforeOffset),
                               ("after", text.getTextAfterOffset)):
                what = "%s: text %s offset %d of %d, %s" % (
                    label, how, offset, length, boundary_name)
                piece, start, end = call(what, query, offset, boundary)
                if not (0 <= start <= end <= length
                        and content[start:end] == piece):
                    check(False, "%s gave %r [%d, %d)"
                          % (what, piece, start, end))
                    continue
                if how == "at":
                    holds = start <= offset < end or (
                        offset == length and start <= offset <= end)
                    check(holds, "%s gave [%d, %d), without the offset"
                          % (what, start, end))
                    if piece and (not pieces or pieces[-1] != (start, end)):
                        pieces.append((start, end))
        # The pieces at successive offsets tile the text.
        tiled = "".join(content[s:e] for s, e in pieces)
        check(tiled == content, "%s: %s pieces make %r, not %r"
              % (label, boundary_name, tiled, content))
    line, start, end = call(label + ": line at the end", text.getTextAtOffset,
                            length, pyatspi.TEXT_BOUNDARY_LINE_START)
    check(line == content, "%s: the line at the end is %r" % (label, line))


def check_text_attributes(edit, label, required, language=None):
    """One run over the whole text at every offset, with the `required`
    attributes in it."""
    text = call("queryText", edit.queryText)
    length = call("characterCount", lambda: text.characterCount)
    for offset in range(length + 1):
        attributes, start, end = call(
            "%s: attribute run at %d" % (label, offset),
            text.getAttributeRun, offset, False)
        check((start, end) == (0, length),
              "%s: attribute run at %d is [%d, %d), not the whole [0, %d)"
              % (label, offset, start, end, length))
        keys = {a.split(":", 1)[0]: a.split(":", 1)[1] for a in attributes}
        for key in required:
            check(key in keys, "%s: no %s in attributes %r"
                  % (label, key, attributes))
        if language is not None:
            check(keys.get("language") == language,
                  "%s: language %r, expected %r"
                  % (label, keys.get("language"), language))


# --- the checks -------------------------------------------------------------

ENTRY_NAMES = ["Fennick 1.5b", "Tethra", "Lumo", "Orvalis"]
FIXED = ["European firmware", "Drannet 0.31", "Kelpie 0.99", "SMC Recovery"]


def check_tree(frame, nodes):
    check(role(frame) == "frame", "the window's role is %r, not frame"
          % role(frame))

    for entry in range(1, 5):
        for kind in ("Name", "Path"):
            edit = one(nodes, "text", "%s of entry %d" % (kind, entry))
            if edit is not None:
                check_text_queries(edit, "%s of entry %d" % (kind, entry))
                check_text_attributes(
                    edit, "%s of entry %d" % (kind, entry),
                    ("family-name", "size", "fg-color", "bg-color",
                     "language"))

    for group, count, first in (("Boot default", 9, 1),
                                ("Selection default", 8, 0)):
        panel = one(nodes, "panel", group)
        if panel is None:
            continue
        check(relations(panel) == {}, "%s panel has relations %r"
              % (group, relations(panel)))
        buttons = [c for c in children(panel) if role(c) == "radio button"]
        check(len(buttons) == count, "%s has %d buttons" % (group, len(buttons)))
        expected = []
        if first:
            expected.append("Boot selector")
        expected += ["%s, entry %d" % (n, i + 1)
                     for i, n in enumerate(ENTRY_NAMES + FIXED)]
        for position, (button, wanted) in enumerate(zip(buttons, expected)):
            check(name(button) == wanted, "%s button %d is named %r, not %r"
                  % (group, position, name(button), wanted))
            check(description(button) == "%d of %d" % (position + 1, count),
                  "%s button %d is described %r" % (group, position,
                                                    description(button)))
            # Screen readers speak a radio button's label as its group's
            # name: the group's name is heard once, from the panel.
            check(relations(button) == {},
                  "%s button %d has relations %r" % (group, position,
                                                     relations(button)))

    sections = {"Text color": "Text color preview",
                "Background color": "Background color preview"}
    for section, swatch_name in sections.items():
        for channel in ("Red", "Green", "Blue"):
            bar = one(nodes, "slider", "%s %s" % (section, channel))
            if bar is None:
                continue
            # Screen readers read one label for a widget: that label has the
            # whole name.
            full = "%s %s" % (section, channel)
            check(relations(bar) == {"labelled-by": [full],
                                     "controller-for": [swatch_name]},
                  "%s bar has relations %r" % (full, relations(bar)))
            label = one(nodes, "label", full)
            if label is not None:
                check(relations(label) == {"label-for": [full]},
                      "%s label has relations %r" % (full, relations(label)))
            value = call("queryValue", bar.queryValue)
            check((value.minimumValue, value.maximumValue) == (0, 31),
                  "%s %s runs %r..%r" % (section, channel, value.minimumValue,
                                         value.maximumValue))
        one(nodes, "image", swatch_name)
    label = one(nodes, "label", "Boot selector")
    if label is not None:
        check(relations(label) == {"label-for": ["Boot selector"]},
              "the Boot selector label has relations %r" % relations(label))

    # Nothing points at the window itself.
    for node in nodes:
        for kind, targets in relations(node).items():
            check("Quillon conf" not in targets, "%s %r: %s the window"
                  % (role(node), name(node), kind))


def extents(acc):
    component = call("queryComponent", acc.queryComponent)
    return call("getExtents", component.getExtents, pyatspi.DESKTOP_COORDS)


def check_pointing(frame, nodes):
    """Pointing at a control finds that control, whatever lies beneath it:
    the middle of each edit, slider, swatch and the button, the circle of
    each radio button (its middle lies under the edits or the inner
    group)."""
    component = call("queryComponent", frame.queryComponent)
    wanted_roles = ("text", "slider", "image", "push button", "radio button")
    targets = [n for n in nodes if role(n) in wanted_roles]
    check(len(targets) == 8 + 6 + 2 + 1 + 17,
          "%d controls to point at" % len(targets))
    for target in targets:
        box = extents(target)
        y = box.y + box.height // 2
        # The circle sits at the button's left end, as tall as the text.
        x = box.x + 6 if role(target) == "radio button" else \
            box.x + box.width // 2
        found = call("getAccessibleAtPoint %d,%d" % (x, y),
                     component.getAccessibleAtPoint, x, y,
                     pyatspi.DESKTOP_COORDS)
        seen = "nothing" if found is None else "%s %r at %r" % (
            role(found), name(found), tuple(extents(found)))
        check(found is not None and (role(found), name(found),
                                     tuple(extents(found)))
              == (role(target), name(target), tuple(box)),
              "pointing at %d,%d finds %s, not %s %r at %r"
              % (x, y, seen, role(target), name(target), tuple(box)))


def set_value(bar, value):
    interface = call("queryValue", bar.queryValue)

    def set_it():
        interface.currentValue = value
    call("setCurrentValue %d" % value, set_it)


def check_live_names(nodes, events):
    """Radio names follow their edits; the swatch says its color as its bars
    move, and says so with an event."""
    edit = one(nodes, "text", "Name of entry 3")
    if edit is None:
        return
    editable = call("queryEditableText", edit.queryEditableText)
    call("setTextContents", editable.setTextContents, "Zed")
    wait_for("the entry 3 buttons to follow their edit",
             lambda: len(by_role_and_name(nodes, "radio button",
                                          "Zed, entry 3")) == 2)
    call("setTextContents", editable.setTextContents, "")
    wait_for("the entry 3 buttons without a name",
             lambda: len(by_role_and_name(nodes, "radio button",
                                          "Entry 3")) == 2)
    # What the user cannot type, an assistive technology cannot put in.
    call("insertText", editable.insertText, 0, "\u0100", 1)
    pump(0.2)
    text = call("queryText", edit.queryText)
    check(call("getText", text.getText, 0, -1) == "",
          "an assistive technology put a character boot.ini cannot hold")
    call("setTextContents", editable.setTextContents, "Lumo")

    swatch = one(nodes, "image", "Background color preview")
    green = one(nodes, "slider", "Background color Green")
    red = one(nodes, "slider", "Background color Red")
    if None in (swatch, green, red):
        return
    check(description(swatch) == "white: red 31, green 31, blue 31",
          "the background swatch starts as %r" % description(swatch))
    steps = [(green, 30, "white: red 31, green 30, blue 31"),
             (red, 0, "cyan: red 0, green 30, blue 31"),
             (red, 31, "white: red 31, green 30, blue 31"),
             (green, 31, "white: red 31, green 31, blue 31")]
    for bar, value, wanted in steps:
        del events[:]
        set_value(bar, value)
        wait_for("the swatch to say %r" % wanted,
                 lambda: description(swatch) == wanted)
        # Both the swatch and the bar that moved say so; a screen reader
        # speaks the focused bar's.
        for source in ("image", "slider"):
            wait_for("a description change event of the %s for %r"
                     % (source, wanted),
                     lambda: any(e == ("object:property-change:"
                                       "accessible-description", source,
                                       wanted) for e in events))
        check(description(bar) == wanted, "the bar is described %r, not %r"
              % (description(bar), wanted))


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60"] + list(keys),
                   check=True, timeout=20)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True,
                   timeout=20)


def clipboard_text():
    """The clipboard's text as another program pastes it; None if none."""
    try:
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                                capture_output=True, timeout=5)
    except subprocess.TimeoutExpired:
        return None
    return result.stdout.decode(errors="replace") if result.returncode == 0 \
        else None


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2] if ordered else float("inf")


def focus_times(events, moves):
    """The seconds from each key of `moves` ((key, name focused)) to its
    focus event; a key whose focus never comes stops the test."""
    times = []
    for keys, wanted in moves:
        del events[:]
        start = time.monotonic()
        key(keys)
        got = wait_for("focus on %r after %s" % (wanted, keys),
                       lambda: [e for e in events
                                if e[0] == "focus" and e[2] == wanted])
        if not got:
            raise Stop()
        times.append(got[0][3] - start)
    return times


REFUSED = "boot.ini cannot hold this character: \u0100 (U+0100)"


def check_refusal(nodes, events):
    """A refused key or paste is heard once, as a notification with its
    reason, and the edit tells of no change: screen readers would speak a
    deletion ("Selection deleted.") that the user never sees."""
    edit = one(nodes, "text", "Name of entry 1")
    if edit is None:
        return
    text = call("queryText", edit.queryText)
    before = call("getText", text.getText, 0, -1)
    clipboard = subprocess.Popen(
        ["xclip", "-quiet", "-selection", "clipboard"],
        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    try:
        clipboard.stdin.write("x\u0100y".encode())
        clipboard.stdin.close()
        # The paste finds the text only once xclip has taken the clipboard.
        wait_for("xclip to serve the clipboard",
                 lambda: clipboard_text() == "x\u0100y")
        # The key for "\u0100" was bound before the program read the
        # keyboard map, and the edit has the focus (the last move put it
        # there): each is typed once.
        for what, keys in (("a typed key", lambda: type_text("\u0100")),
                           ("a paste over a selection",
                            lambda: key("ctrl+a", "ctrl+v"))):
            shown = lambda: [e for e in events
                             if e[:2] == ("showing", "notification")]
            del events[:]
            keys()
            if not wait_for("the refusal of %s to be shown" % what, shown):
                continue
            pump(0.5)
            check([e[2] for e in shown()] == [REFUSED],
                  "%s: the notifications shown say %r"
                  % (what, [e[2] for e in shown()]))
            changes = [e for e in events
                       if e[0].startswith("object:text-changed")]
            check(changes == [], "%s: the edit told of changes %r"
                  % (what, changes))
            check(call("getText", text.getText, 0, -1) == before,
                  "%s changed the edit" % what)
    finally:
        clipboard.kill()
        clipboard.wait()
    # Back to the edit as the window opened, the cursor at the end.
    key("End")


def windows_not_shown(app, recorded):
    """The events of `recorded` whose source lies in one of the program's
    windows that is not shown, or in one that is gone."""
    hidden = []
    for kind, source in recorded:
        try:
            node = source
            while True:
                parent = call("parent", lambda: node.parent)
                if parent is None or role(parent) == "application":
                    break
                node = parent
            shown = states(node).contains(pyatspi.STATE_SHOWING)
            where = name(node)
        except Exception as error:  # gone under the query
            shown, where = False, str(error)
        if not shown:
            hidden.append((kind, where))
    return hidden


def check_after_dialogs(app, events, start_times, folder):
    """After a save and an open, nothing hidden sends events while the user
    moves a bar and tabs around, and a key's focus comes as quickly as at
    the start. Another program writes in the dialogs' folder meanwhile, as
    a screen reader's log or a download does: a dialog kept hidden would
    go on telling of the folder's changes."""
    del events[:]
    key("ctrl+o")
    wait_for("the open dialog's file name",
             lambda: any(e[0] == "focus" and e[2] == "File name:"
                         for e in events))
    del events[:]
    key("Escape")
    if not wait_for("the focus back on the button",
                    lambda: any(e[0] == "focus" and e[2] == "Make boot.ini"
                                for e in events)):
        raise Stop()
    pump(0.5)

    recorded = []

    def record(event):
        recorded.append((event.type, event.source))
    pyatspi.Registry.registerEventListener(record, "object:", "window:")
    try:
        moves = [("Tab", "Text color Red"), ("shift+Tab", "Make boot.ini")]
        after = focus_times(events, moves * 3)
        key("Tab")
        log = os.path.join(folder, "other-program.log")
        for step in range(8):
            key("Right")
            with open(log, "a") as f:
                f.write("line %d\n" % step)
            os.rename(log, log + ".%d" % step)
            pump(0.1)
        after += focus_times(events, [("Tab", "Text color Green"),
                                      ("shift+Tab", "Text color Red")] * 2)
        pump(1)
    finally:
        pyatspi.Registry.deregisterEventListener(record, "object:", "window:")
    check(recorded, "no events at all while the user moved around")
    # A closed dialog is gone, not hidden: nothing is left to send events.
    left = [(role(w), name(w)) for w in children(app)
            if w is not None and not states(w).contains(pyatspi.STATE_SHOWING)]
    check(left == [], "windows kept hidden after the dialogs: %r" % left)
    hidden = windows_not_shown(app, recorded)
    check(hidden == [], "%d events from windows not shown, as %r"
          % (len(hidden), sorted(set(hidden))[:5]))
    print("events while moving: %d, from windows not shown: %d"
          % (len(recorded), len(hidden)), flush=True)
    # Medians with a generous factor: a loaded machine delays single keys.
    print("key to focus, median of %d: %.3f s at the start, %.3f s after "
          "the dialogs" % (len(after), median(start_times), median(after)),
          flush=True)
    check(median(after) <= 3 * median(start_times) + 0.25,
          "a key's focus comes in %.3f s after the dialogs, %.3f s at the "
          "start" % (median(after), median(start_times)))


def keyboard_pass(app, frame, events, folder):
    """From the first edit to "Done." and back, by keys alone: each key
    moves the focus where a screen reader user expects it."""
    def focus_events():
        return [(e[1], e[2]) for e in events if e[0] == "focus"]

    def expect(keys, wanted_role, wanted_name, exact=True):
        del events[:]
        if keys:
            key(*keys)
        got = wait_for("focus on %s %r after %s"
                       % (wanted_role, wanted_name, " ".join(keys)),
                       lambda: any(f == (wanted_role, wanted_name)
                                   for f in focus_events()))
        if not got:
            raise Stop()
        if exact:
            first = focus_events()[0]
            check(first == (wanted_role, wanted_name),
                  "after %s the focus went first to %r" % (keys, first))

    # The window opens on the first edit; the first moves prove it.
    expect(["Tab"], "text", "Name of entry 2")
    expect(["shift+Tab"], "text", "Name of entry 1")
    expect(["Tab"], "text", "Name of entry 2")
    expect(["Tab"], "text", "Name of entry 3")
    expect(["Tab"], "text", "Name of entry 4")
    for entry in range(1, 5):
        expect(["Tab"], "text", "Path of entry %d" % entry)
    expect(["Tab"], "radio button", "Boot selector")
    expect(["Down"], "radio button", "Fennick 1.5b, entry 1")
    expect(["Tab"], "radio button", "European firmware, entry 5")
    expect(["Tab"], "push button", "Make boot.ini")
    expect(["Tab"], "slider", "Text color Red")
    key("Right")
    expect(["shift+Tab"], "push button", "Make boot.ini")
    # The save dialog opens on its file name.
    expect(["space"], "text", "File name:", exact=False)
    del events[:]
    type_text("card")
    expect(["Return"], "push button", "OK", exact=False)
    box = wait_for("the success box",
                   lambda: [w for w in children(app)
                            if role(w) == "dialog" and name(w) == "Success"])
    if box:
        labels = [name(n) for n in descendants(box[0]) if role(n) == "label"]
        check("Done." in labels, "the success box says %r" % labels)
        # Screen readers read a one-word label of a dialog only as its
        # description.
        check(description(box[0]) == "Done.",
              "the success box is described %r" % description(box[0]))
    expect(["Return"], "push button", "Make boot.ini", exact=False)

    # "card" is written as card.ini.
    written = os.path.join(folder, "card.ini")
    check(os.path.exists(written), "the keyboard pass wrote no " + written)
    if os.path.exists(written):
        with open(written, "rb") as f:
            data = f.read()
        # Entry 1 boots by default; the text color is red 1 (0x0801).
        check(data.startswith(b"ae\r\n"), "the file starts with %r" % data[:4])
        check(data.endswith(b"\x01\x08\xff\xff"),
              "the file ends with %r" % data[-4:])


def check_error_box(app, events):
    """The error box: an alert whose French text says it is French, with a
    named icon. Reached through the save dialog, by keys."""
    del events[:]
    key("space")
    wait_for("the save dialog's file name",
             lambda: any(e[0] == "focus" and e[2] == "File name:"
                         for e in events))
    key("ctrl+a")
    type_text("/missing-folder/boot.ini")
    key("Return")
    box = wait_for("the error box",
                   lambda: [w for w in children(app) if role(w) == "alert"])
    if not box:
        return
    nodes = descendants(box[0])
    text = [n for n in nodes if role(n) == "label" and name(n)]
    check(len(text) == 1, "the error box's text: %r"
          % [(role(n), name(n)) for n in nodes])
    if text:
        check_text_attributes(text[0], "error text", ("language",), "fr")
    # Its text is read as the alert's label, and only there.
    check(description(box[0]) == "", "the error box is described %r"
          % description(box[0]))
    icons = [n for n in nodes if role(n) == "image"]
    check([name(i) for i in icons] == ["Error"],
          "the error box's icons are named %r" % [name(i) for i in icons])
    key("Return")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--folder", required=True)
    args = parser.parse_args()
    threading.Thread(target=_watchdog, daemon=True).start()

    events = []

    def on_event(event):
        try:
            source = event.source
            if event.type.startswith("object:state-changed:focused"):
                if event.detail1:
                    events.append(("focus", role(source), name(source),
                                   time.monotonic()))
            elif event.type.startswith("object:state-changed:showing"):
                if event.detail1:
                    events.append(("showing", role(source), name(source)))
            elif event.type.startswith("object:text-changed"):
                events.append((event.type, role(source), name(source)))
            else:
                events.append((event.type, role(source), description(source)))
        except Exception as error:  # a vanished source
            events.append(("error", str(error), ""))

    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed:focused",
        "object:state-changed:showing", "object:text-changed",
        "object:property-change:accessible-description")

    app = find_application(args.pid)
    if app is None:
        return 1
    frame = wait_for("the main window",
                     lambda: [w for w in children(app)
                              if name(w) == "Quillon conf"], 20)
    if not frame:
        return 1
    frame = frame[0]
    nodes = descendants(frame)
    check_tree(frame, nodes)
    check_pointing(frame, nodes)
    check_live_names(nodes, events)
    try:
        wait_for("the window to be active",
                 lambda: states(frame).contains(pyatspi.STATE_ACTIVE), 20)
        start_times = focus_times(events, [("Tab", "Name of entry 2"),
                                           ("shift+Tab", "Name of entry 1")]
                                  * 3)
        check_refusal(nodes, events)
        keyboard_pass(app, frame, events, args.folder)
        check_error_box(app, events)
        check_after_dialogs(app, events, start_times, args.folder)
    except Stop:
        pass

    print("%d passed, %d failed" % (passed[0], len(failures)), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""What a screen reader finds of the SDL2 window over AT-SPI, driven through pyatspi alone.

Usage, inside a session bus on an X display (run-atspi sets both up):
  atspi_test.py probe WINDOW_PROBE   the probe's own screen (tests/window/probe.cpp): the
                                     tree, names, states, places at two scales, actions and
                                     the mouse messages they make, announcements, focus
  atspi_test.py game NOUGHTS         whole games played by actions alone, to each result,
                                     every move and result heard
  atspi_test.py orca NOUGHTS         Orca itself (speech logged, not spoken, position
                                     speaking on) follows a keyboard player's games
Prints one line per check and exits with status 1 if any failed.
"""
import os
import re
import subprocess
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

failures = 0


def check(what, ok, detail=""):
    global failures
    print(("ok: " if ok else "FAILED: ") + what + ("" if ok or not detail else f" ({detail})"))
    sys.stdout.flush()
    if not ok:
        failures += 1
    return ok


def pump(seconds):
    """Lets pyatspi deliver the events that arrive within seconds."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.005)


def wait_for(condition, seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        try:
            value = condition()
        except GLib.Error:  # read while the tree was being rebuilt: its objects went away
            value = None
        if value or time.monotonic() >= end:
            return value
        time.sleep(0.01)


class Events:
    """The events a screen reader listens for, as (type, source name, detail1, text)."""

    TYPES = ("object:announcement", "object:state-changed:showing", "object:state-changed:checked",
             "object:state-changed:focused", "object:property-change:accessible-name",
             "window:activate", "window:deactivate")

    def __init__(self):
        self.seen = []
        pyatspi.Registry.registerEventListener(self._heard, *self.TYPES)

    def _heard(self, event):
        try:
            name = event.source.name if event.source else ""
        except Exception:  # the object is gone already
            name = ""
        self.seen.append((event.type, name, event.detail1, str(event.any_data)))

    def announcements(self):
        """What was said: the notifications that became showing, and the announcement signals."""
        shown = [name for kind, name, detail, _ in self.seen
                 if kind == "object:state-changed:showing" and detail == 1]
        signalled = [text for kind, _, _, text in self.seen if kind == "object:announcement"]
        return shown, signalled

    def clear(self):
        self.seen = []


class Program:
    """A program of ours started on the display; its output lines are collected."""

    def __init__(self, path, name, extra_env=None):
        env = dict(os.environ)
        env.update(extra_env or {})
        self.name = name
        # From the working directory, where the game finds its pictures.
        self.process = subprocess.Popen([path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=env, text=True)
        self.lines = []
        self.errors = []
        threading.Thread(target=self._read, args=(self.process.stdout, self.lines), daemon=True).start()
        threading.Thread(target=self._read, args=(self.process.stderr, self.errors), daemon=True).start()
        self.app = wait_for(self._find, 20)

    @staticmethod
    def _read(stream, into):
        for line in stream:
            into.append(line.rstrip("\n"))

    def _find(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.name == self.name and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def frame(self):
        return self.app.getChildAtIndex(0)

    def end(self, seconds=10):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def children(accessible):
    """The children in order, those of a panel (a setup row's options) in its place."""
    found = []
    for k in range(accessible.childCount):
        child = accessible.getChildAtIndex(k)
        found.extend(children(child) if child.getRoleName() == "panel" else [child])
    return found


def describe(accessible):
    """(role, name, checked) of an accessible."""
    checked = accessible.getState().contains(pyatspi.STATE_CHECKED)
    return (accessible.getRoleName(), accessible.name, checked)


def child_named(parent, name):
    for child in children(parent):
        if child.name == name:
            return child
    return None


def click(accessible):
    action = accessible.queryAction()
    return action.nActions >= 1 and action.getName(0) == "click" and action.doAction(0)


# --- The probe -------------------------------------------------------------

PROBE_TREE = [("radio button", "Easy", True), ("radio button", "Hard", False),
              ("push button", "Start", False), ("table", "Board", False),
              ("status bar", "Your move. Wins 1, ties 2, losses 3.", False),
              ("notification", "Noughts & Crosses", False)]

# Where each control is drawn in window pixels (x, y, width, height) at scale 1.
PROBE_PLACES = {"Easy": (40, 60, 100, 40), "Hard": (40, 110, 100, 40), "Start": (400, 400, 100, 40),
                "Board": (300, 60, 179, 179)}


def probe_tree_and_places(probe, scale):
    frame = probe.frame()
    check(f"scale {scale}: an application named after the program, with one frame of that name",
          probe.app.getRoleName() == "application" and probe.app.childCount == 1 and
          describe(frame)[:2] == ("frame", "window_probe"))
    tree = wait_for(lambda: [describe(child) for child in children(frame)] == PROBE_TREE and PROBE_TREE,
                    2) or [describe(child) for child in children(frame)]
    check(f"scale {scale}: the frame holds the controls in reading order, then status and notification",
          tree == PROBE_TREE, tree)
    board = child_named(frame, "Board")
    cells = [child.name for child in children(board)]
    check(f"scale {scale}: the board is a 3 x 3 table of cells named by place and content",
          board.queryTable().nRows == 3 and board.queryTable().nColumns == 3 and
          cells == [f"row {r}, column {c}, empty" for r in (1, 2, 3) for c in (1, 2, 3)] and
          board.queryTable().getAccessibleAt(1, 2).name == "row 2, column 3, empty", cells)
    for name, (x, y, w, h) in PROBE_PLACES.items():
        got = child_named(frame, name).queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        check(f"scale {scale}: {name} covers its drawing in window pixels",
              (got.x, got.y, got.width, got.height) == (x * scale, y * scale, w * scale, h * scale),
              (got.x, got.y, got.width, got.height))
    window = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    easy = child_named(frame, "Easy").queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(f"scale {scale}: screen places are the window's place plus the window pixels",
          (easy.x - window.x, easy.y - window.y) == (40 * scale, 60 * scale) and
          (window.width, window.height) == (574 * scale, 468 * scale))


def messages_after(probe, mark, count, seconds=3):
    wait_for(lambda: len(probe.lines) >= mark + count, seconds)
    return [" ".join(line.split()[:8]) for line in probe.lines[mark:mark + count]]


def probe_actions(probe, events):
    frame = probe.frame()
    board = child_named(frame, "Board")
    # control, the messages its click makes (kind x y keyCode scanCode ctrl shift left),
    # what is said, and what reads afterwards
    rows = [
        (child_named(frame, "Hard"), ["200 89 129 0 0 0 0 0", "201 89 129 0 0 0 0 1", "202 89 129 0 0 0 0 0"],
         "Hard chosen", lambda: [describe(c)[2] for c in children(frame)[:2]] == [False, True]),
        (board.queryTable().getAccessibleAt(1, 1), ["200 389 149 0 0 0 0 0", "201 389 149 0 0 0 0 1",
                                                    "202 389 149 0 0 0 0 0"],
         "Nought at row 2, column 2", lambda: board.queryTable().getAccessibleAt(1, 1).name ==
         "row 2, column 2, nought"),
        (child_named(frame, "Start"), ["200 449 419 0 0 0 0 0", "201 449 419 0 0 0 0 1",
                                       "202 449 419 0 0 0 0 0"],
         "Start pressed 1", lambda: True),
    ]
    for control, messages, said, after in rows:
        name = control.name
        events.clear()
        mark = len(probe.lines)
        check(f"{name}: its one action is \"click\"", click(control))
        got = messages_after(probe, mark, 3)
        check(f"{name}: click makes a motion, a press and a release at its centre", got == messages, got)
        heard = wait_for(lambda: events.announcements() == ([said], [said]) or None, 3)
        check(f"{name}: \"{said}\" said by a notification and an announcement", heard,
              events.announcements())
        check(f"{name}: the tree reads the change", wait_for(after, 2))


def probe_focus(probe, events):
    frame = probe.frame()
    window = subprocess.run(["xdotool", "search", "--name", "^window_probe$"], capture_output=True,
                            text=True).stdout.split()[0]
    root = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout.split()[3]

    def heard(kind):
        return lambda: any(seen[0] == kind and seen[1] == "window_probe" for seen in events.seen)

    def states():
        return (frame.getState().contains(pyatspi.STATE_ACTIVE),
                [c.name for c in children(frame) if c.getState().contains(pyatspi.STATE_FOCUSED)])

    # where the focus goes, the event the frame sends, and then (frame active, focused controls)
    for target, kind, expected in ((root, "window:deactivate", (False, [])),
                                   (window, "window:activate", (True, ["Start"]))):
        events.clear()
        subprocess.run(["xdotool", "windowfocus", "--sync", target], capture_output=True, check=False)
        check(f"{kind} when the window {'gains' if expected[0] else 'loses'} the keyboard focus, "
              "and the control last acted on has the focus while the window has it",
              wait_for(heard(kind), 3) and wait_for(lambda: states() == expected, 2), (events.seen, states()))


def run_probe(path):
    events = Events()
    # The pointer away from where the windows appear: one that appears under it is told of it
    # by a motion, which would come among the clicks' messages.
    xdotool("mousemove", "0", "0")
    probe = Program(path, "window_probe")
    if not check("the probe's application is on the bus", probe.app is not None):
        probe.end(1)
        return
    probe_tree_and_places(probe, 1)
    # The clicks' messages come after the window's first line, which its reader may not have
    # read yet when the probe is on the bus.
    check("the probe's window is open", wait_for(lambda: "open" in probe.lines, 10), probe.lines[:3])
    probe_actions(probe, events)
    probe_focus(probe, events)
    window = subprocess.run(["xdotool", "search", "--name", "^window_probe$"], capture_output=True,
                            text=True).stdout.split()[0]
    # The window's record of the pointer follows the click: a key carries its place.
    mark = len(probe.lines)
    subprocess.run(["xdotool", "key", "--window", window, "a"], capture_output=True, check=False)
    got = messages_after(probe, mark, 1)
    check("a key after a click by action carries the click's place, as after a mouse click",
          [line.split()[:3] for line in got] == [["100", "449", "419"]], got)
    # Through the focus, not sent to the window: the probe closes its window at the press, and
    # xdotool, sending the release to a window that is gone, dies of BadWindow; X then holds
    # Escape down, and SDL in the next probe, told of it as its window takes the focus, ends it.
    press_key(window, "Escape")
    status = probe.end()
    check("Escape still closes the window and ends with status 0, nothing on stderr",
          status == 0 and probe.lines[-1:] == ["closed"] and probe.errors == [], (status, probe.errors))
    scaled = Program(path, "window_probe", {"NOUGHTS_SCALE": "2"})
    if check("at scale 2 too: the probe's application is on the bus", scaled.app is not None,
             (scaled.process.poll(), scaled.lines[:3], scaled.errors[-5:])):
        probe_tree_and_places(scaled, 2)
        check("at scale 2: the probe's window is open", wait_for(lambda: "open" in scaled.lines, 10),
              scaled.lines[:3])
        mark = len(scaled.lines)
        click(child_named(scaled.frame(), "Hard"))
        got = messages_after(scaled, mark, 3)
        check("scale 2: a click is still at the centre in game pixels",
              [line.split()[:3] for line in got] == [["200", "89", "129"], ["201", "89", "129"],
                                                     ["202", "89", "129"]], got)
    scaled.process.terminate()
    scaled.end()


# --- The game ---------------------------------------------------------------

# A cell's place, in its name and in the words of its moves, by cell (row - 1) * 3 + column - 1.
PLACES = ["top left corner", "top middle", "top right corner", "middle left", "centre",
          "middle right", "bottom left corner", "bottom middle", "bottom right corner"]
LINES = [(0, 1, 2), (3, 4, 5), (6, 7, 8), (0, 3, 6), (1, 4, 7), (2, 5, 8), (0, 4, 8), (2, 4, 6)]
RESULTS = {"win": ("You Win!", "You Win!"), "lose": ("You Lose...", "You Lose..."), "tie": ("Tie", "Tie.")}


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True).stdout


def press_key(window, key, action="key"):
    """The key pressed and released; with action "keydown" or "keyup", only that half."""
    xdotool("windowfocus", "--sync", window)
    xdotool(action, key)


def board_of(frame):
    """The nine cells' accessibles and what their names say they hold."""
    table = child_named(frame, "Board")
    cells = [table.queryTable().getAccessibleAt(k // 3, k % 3) for k in range(9)]
    return cells, [cell.name.rsplit(", ", 1)[-1] for cell in cells]


def choose_cell(contents, mine, theirs, smart):
    """Smart: win, block, centre, corners, edges. Otherwise a cell that neither wins nor blocks."""
    empty = [k for k in range(9) if contents[k] == "empty"]

    def completes(side, k):
        return any(k in line and sum(contents[j] == side for j in line) == 2 and
                   all(contents[j] in (side, "empty") for j in line) for line in LINES)
    if smart:
        for side in (mine, theirs):
            for k in empty:
                if completes(side, k):
                    return k
        for k in (4, 0, 2, 6, 8, 1, 3, 5, 7):
            if k in empty:
                return k
    harmless = [k for k in empty if not completes(mine, k) and not completes(theirs, k)]
    return (harmless or empty)[0]


def said(events):
    shown, signalled = events.announcements()
    return shown, signalled


def wait_heard(events, text, seconds=3):
    """Whether text was said through both ways, within seconds."""
    return wait_for(lambda: all(any(text in line for line in way) for way in said(events)), seconds)


def wait_heard_last(events, text, seconds=3):
    """Whether text was said through both ways at the end of what was said at once, within
    seconds: what came after it was not joined to it."""
    return wait_for(lambda: all(any(line.endswith(text) for line in way) for way in said(events)), seconds)


def begin(window, events, what):
    """The first key: its press brings the welcome, and its release, a message for the setup
    screen (queued until the welcome's second is over), the setup screen. The release waits
    until the welcome's words were said on their own; sent at once, on a busy machine the
    setup screen's words may come before the accessibility thread has said the welcome's,
    and the two are said as one."""
    press_key(window, "space", "keydown")
    if not check(f"{what}: a key's press shows the welcome, and says so on its own",
                 wait_heard_last(events, "Press any key to go on."), said(events)):
        return False
    press_key(window, "space", "keyup")
    return check(f"{what}: its release brings the setup screen's invitation",
                 wait_heard(events, "Pick one option in each row, then press Start."), said(events))


def act(control, events):
    events.clear()
    return click(control)


def setup_names(frame):
    return [describe(child)[:3] for child in children(frame)
            if child.getRoleName() in ("push button", "radio button")]


def choose(frame, events, names):
    for name in names:
        control = child_named(frame, name)
        group = control.description
        act(control, events)
        check(f"setup: \"{name}\" clicked is checked, and \"{group}: {name}.\" is said",
              wait_heard(events, f"{group}: {name}.") and
              wait_for(lambda: child_named(frame, name).getState().contains(pyatspi.STATE_CHECKED), 2))


def play_one_game(game, events, smart, wanted):
    """Plays one game by clicking cells; returns the result words the status bar reads."""
    frame = game.frame()
    moves = 0
    while True:
        status = child_named_role(frame, "status bar").name
        if status.startswith("The computer's move"):
            # Moving first, the computer waits for the game's next message: a key will do.
            events.clear()
            press_key(game.window, "space")
            check(f"{wanted}: the computer's first move is said",
                  wait_heard(events, "The computer played the"), said(events))
            status = wait_for(lambda: child_named_role(frame, "status bar").name.startswith("Your move")
                              and child_named_role(frame, "status bar").name, 2) or ""
        if not status.startswith("Your move"):
            break
        cells, contents = board_of(frame)
        k = choose_cell(contents, "nought", "cross", smart)
        act(cells[k], events)
        moves += 1
        heard = wait_heard(events, f"You played the {PLACES[k]}.")
        done = wait_for(lambda: board_of(frame)[1][k] == "nought", 2)
        if not check(f"{wanted}: move {moves} at {PLACES[k]}: the cell reads nought and the move is said",
                     heard and done, said(events)):
            return ""
        shown, _ = said(events)
        text = " ".join(shown)
        ended = any(words in text for words in ("You Win!", "You Lose...", "Tie."))
        if not ended:
            check(f"{wanted}: move {moves}: the computer's answer is said",
                  wait_heard(events, "The computer played the"), said(events))
    return child_named_role(frame, "status bar").name


def child_named_role(parent, role):
    for child in children(parent):
        if child.getRoleName() == role:
            return child
    return None


def run_game(path):
    events = Events()
    xdotool("mousemove", "0", "0")  # away from where the window appears
    game = Program(path, "noughts")
    if not check("the game's application is on the bus", game.app is not None):
        game.end(1)
        return
    frame = game.frame()
    window = game.window = xdotool("search", "--name", "^noughts$").split()[0]
    check("the black window: a frame named after the program, and its invitation said",
          describe(frame)[:2] == ("frame", "noughts") and
          wait_heard(events, "Press any key to begin."), said(events))
    begin(window, events, "the game")
    expected = [("push button", "Close", False), ("radio button", "Easy", False),
                ("radio button", "Hard", False), ("radio button", "You", False),
                ("radio button", "Computer", False), ("radio button", "Nought", False),
                ("radio button", "Cross", False), ("push button", "Start", False)]
    names = wait_for(lambda: setup_names(frame) == expected and setup_names(frame), 2) or setup_names(frame)
    check("setup: the controls by name, none checked", names == expected, names)
    # Each row's options: radio buttons in a panel named by the row, "1 of 2" and "2 of 2"
    # by their place in it, by their group (member-of, listed last to first as GTK does) and by
    # their attributes.
    for row, options in (("Difficulty", ["Easy", "Hard"]), ("First move", ["You", "Computer"]),
                         ("Your mark", ["Nought", "Cross"])):
        for position, name in enumerate(options, 1):
            control = child_named(frame, name)
            panel = control.parent
            groups = [r for r in control.getRelationSet() if r.getRelationType() == pyatspi.RELATION_MEMBER_OF]
            members = [groups[0].getTarget(k).name for k in range(groups[0].getNTargets())] if groups else []
            attributes = sorted(a for a in control.getAttributes() if a.split(":")[0] in ("posinset", "setsize"))
            check(f"setup: {name} is radio button {position} of 2 of the row \"{row}\"",
                  panel.getRoleName() == "panel" and panel.name == row and
                  [child.name for child in children(panel)] == options and
                  control.getIndexInParent() == position - 1 and members == options[::-1] and
                  attributes == [f"posinset:{position}", "setsize:2"],
                  (panel.getRoleName(), panel.name, control.getIndexInParent(), members, attributes))
    start = child_named(frame, "Start")
    check("setup: Start is not enabled before every row has a choice",
          not start.getState().contains(pyatspi.STATE_ENABLED))
    choose(frame, events, ["Easy", "You", "Nought"])
    check("setup: one option checked in each row",
          [n for _, n, c in setup_names(frame) if c] == ["Easy", "You", "Nought"], setup_names(frame))

    # Each result in turn, by actions alone: the smart player beats the easy computer and
    # ties with the hard one, the careless player loses to it.
    plans = [("win", "Easy", True), ("lose", "Hard", False), ("tie", "Hard", True)]
    difficulty = "Easy"
    started = False
    for wanted, level, smart in plans:
        if level != difficulty:
            act(child_named(frame, "Back"), events)
            check(f"{wanted}: Back returns to the setup screen",
                  wait_heard(events, "Back to the setup screen."), said(events))
            choose(frame, events, [level, "You", "Nought"])  # Back forgets every choice
            difficulty = level
            started = False
        for attempt in range(8):
            if not started:
                act(child_named(frame, "Start"), events)
                started = True
            else:
                act(child_named(frame, "Next game"), events)
            if not check(f"{wanted}: a new game is said",
                         wait_heard(events, "New game: you play noughts, and "),
                         said(events)):
                return
            frame = game.frame()
            cells = [c.name for c in board_of(frame)[0]]
            # A game the computer opens has its first move made at once, said with the new game.
            places = [f"{place}, " for place in PLACES]
            check(f"{wanted}: the board: nine cells named by place, empty but for the computer's opening",
                  all(name.startswith(place) for name, place in zip(cells, places)) and
                  sum(not name.endswith("empty") for name in cells) <= 1, cells)
            status = play_one_game(game, events, smart, wanted)
            if status.startswith(RESULTS[wanted][0]):
                break
        status_words, said_words = RESULTS[wanted]
        check(f"{wanted}: the status bar reads the result and the tally",
              status.startswith(status_words) and "Wins" in status, status)
        check(f"{wanted}: the result and the tally are said",
              wait_heard(events, said_words) and wait_heard(events, "Wins "), said(events))
        cells, _ = board_of(frame)
        check(f"{wanted}: no cell is enabled once the game is decided",
              not any(c.getState().contains(pyatspi.STATE_ENABLED) for c in cells))
    press_key(window, "Escape")
    status = game.end()
    check("Escape ends the game with status 0 and nothing on stderr",
          status == 0 and game.errors == [], (status, game.errors))


# --- Orca -----------------------------------------------------------------------

SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(\{.*\})?$")


def spoken(log_path):
    """What Orca has said so far, from its debug file's SPEECH OUTPUT lines."""
    try:
        with open(log_path, encoding="utf-8", errors="replace") as log:
            # "... - SPEECH OUTPUT: 'noughts frame.'{'established': False}"
            return [match.group(1) for match in map(SPEECH.search, log) if match]
    except OSError:
        return []


def listens(pid, event_types):
    """Whether the AT-SPI registry lists, from the process pid, a listener for each of
    event_types (as pyatspi names them: "object:state-changed:showing")."""
    from gi.repository import Gio
    def call(bus, name, path, interface, method, arguments=None):
        return bus.call_sync(name, path, interface, method, arguments, None,
                             Gio.DBusCallFlags.NONE, -1, None).unpack()
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    address = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    try:
        # The registry keeps D-Bus's spelling: "Object:StateChanged:Showing", "Window:Activate:".
        def plain(event_type):
            return event_type.replace("-", "").rstrip(":").lower()
        registered = call(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                          "org.a11y.atspi.Registry", "GetRegisteredEvents")[0]
        heard = set()
        for name, event_type in registered:
            try:
                owner = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)))[0]
            except GLib.Error:  # that listener's connection has closed
                continue
            if owner == pid:
                heard.add(plain(event_type))
        return all(plain(event_type) in heard for event_type in event_types)
    finally:
        bus.close_sync(None)


class OrcaSpeech:
    """What Orca says, read from its debug file as it writes it."""

    def __init__(self, log_path):
        self.log_path = log_path
        self.mark = 0

    def words(self):
        return spoken(self.log_path)

    def since_mark(self):
        return self.words()[self.mark:]

    def set_mark(self):
        self.mark = len(self.words())

    def wait_last(self, text, seconds=10):
        """Waits until Orca has said a line that ends with text since the mark."""
        return wait_for(lambda: any(line.endswith(text) for line in self.since_mark()), seconds)

    def wait(self, *texts, seconds=10):
        """Waits until Orca has said each of texts, in order, since the mark; the lines said
        since the mark if so, else None."""
        def heard():
            lines = self.since_mark()
            at = 0
            for text in texts:
                at = next((k + 1 for k in range(at, len(lines)) if text in lines[k]), None)
                if at is None:
                    return None
            return lines
        return wait_for(heard, seconds)


def orca_prefs(folder):
    """Orca's own user preferences, as its preferences dialog would save them: position
    speaking on (off by default). Its customizations file, which Orca runs at start, makes its
    debug file write each line as it comes, so that the test can wait for Orca's words."""
    import json
    os.makedirs(folder)
    general = {"enablePositionSpeaking": True}
    with open(os.path.join(folder, "user-settings.conf"), "w") as conf:
        json.dump({"general": general, "pronunciations": {}, "keybindings": {},
                   "profiles": {"default": dict(general, profile=["Default", "default"])}}, conf)
    with open(os.path.join(folder, "orca-customizations.py"), "w") as custom:
        custom.write("from orca import debug\n"
                     "if debug.debugFile:\n"
                     "    debug.debugFile.reconfigure(line_buffering=True)\n")


# What Orca must never say as the focus lands on the board after a new game.
NOT_ON_A_NEW_GAME = ("Back", "Restart", "Next game", "grayed")


def run_orca(path):
    """Orca itself, speech logged rather than spoken, position speaking on: a keyboard player's
    games, the keys sent to the window, each one once Orca has said what the last one brought."""
    import tempfile
    work = tempfile.mkdtemp(prefix="noughts-orca.")
    log_path = os.path.join(work, "orca.log")
    prefs = os.path.join(work, "prefs")
    orca_prefs(prefs)
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work, XDG_DATA_HOME=work)
    orca_output = os.path.join(work, "orca.out")

    def start_orca():
        with open(orca_output, "w") as output:
            return subprocess.Popen(["orca", "-d", "speech", "-d", "braille", f"--user-prefs={prefs}",
                                     f"--debug-file={log_path}"],
                                    stdout=output, stderr=subprocess.STDOUT, env=env)
    orca = start_orca()
    speech = OrcaSpeech(log_path)
    try:
        def orca_listed():
            return any(app is not None and app.name == "orca" for app in pyatspi.Registry.getDesktop(0))
        # Orca will not start while another Orca of this user runs anywhere on the machine: that
        # one is waited for, never replaced.
        deadline = time.monotonic() + 60
        while True:
            orca_on_bus = wait_for(lambda: orca.poll() is not None or orca_listed(), 20) and orca_listed()
            if orca_on_bus or orca.poll() is None or time.monotonic() > deadline or \
                    "already running" not in open(orca_output).read():
                break
            pump(2)
            orca = start_orca()
        if not check("Orca is on the bus", orca_on_bus, (orca.poll(), open(orca_output).read()[-2000:])):
            return
        # Orca joins the desktop before its scripts register their listeners, and atk-bridge
        # sends a program's events only to listeners it knew of: the game starts once the
        # registry lists Orca's for the events that speak the window and the focus.
        if not check("Orca listens for the window's activation, the focus and what becomes showing",
                     wait_for(lambda: orca.poll() is not None or
                              listens(orca.pid, ["window:activate", "object:state-changed:showing",
                                                 "object:state-changed:focused"]), 20)
                     and orca.poll() is None, (orca.poll(), open(orca_output).read()[-2000:])):
            return
        xdotool("mousemove", "0", "0")
        game = Program(path, "noughts")
        if not check("the game's application is on the bus beside Orca", game.app is not None):
            game.end(1)
            return
        window = xdotool("search", "--name", "^noughts$").split()[0]
        played = orca_keyboard_games(game, window, speech)
        if played:
            speech.set_mark()
            press_key(window, "Escape")
            check("Escape ends the game with status 0", game.end() == 0)
        else:
            game.end(1)
    finally:
        orca.terminate()
        try:
            orca.wait(10)
        except subprocess.TimeoutExpired:
            orca.kill()
            orca.wait()
        if failures:
            print("Orca said:\n  " + "\n  ".join(speech.words()))
        subprocess.run(["rm", "-rf", work], check=False)


def keys(window, speech, *names, action="key"):
    """Sends keys to the window (xdotool's 12 ms between them), Orca's words counted from here."""
    speech.set_mark()
    xdotool("windowfocus", "--sync", window)
    xdotool(action, *names)


def orca_keyboard_games(game, window, speech):
    """The black window, the welcome, the choices by Tab and Space, a game the computer opens
    started by Enter, Restart, a game played out by the arrows and Space, Next game: what Orca
    says after each key. Returns whether it got to the end."""
    if not check("Orca: the window and the black window's invitation",
                 speech.wait("noughts frame.", "notification Noughts & Crosses. Press any key to begin."),
                 speech.since_mark()):
        return False
    # The first key's press brings the welcome, its release the setup screen (see begin): the
    # release waits until Orca has said the welcome's words on their own.
    keys(window, speech, "space", action="keydown")
    if not check("Orca: a key's press, and the welcome's invitation is said on its own",
                 speech.wait_last("Press any key to go on."), speech.since_mark()):
        return False
    keys(window, speech, "space", action="keyup")
    if not check("Orca: its release, and the setup screen's invitation is said",
                 speech.wait("notification Pick one option in each row, then press Start."),
                 speech.since_mark()):
        return False
    # Each option reached by Tab is said with its row, its state and its place in the row; Space
    # chooses it. (Tab from nothing focused goes to Close, the first control.)
    keys(window, speech, "Tab")
    check("Orca: the first Tab, Close", speech.wait("Close"), speech.since_mark())
    for row, name, position, choose in (("Difficulty", "Easy", 1, True), ("Difficulty", "Hard", 2, False),
                                        ("First move", "You", 1, False), ("First move", "Computer", 2, True),
                                        ("Your mark", "Nought", 1, True), ("Your mark", "Cross", 2, False)):
        keys(window, speech, "Tab")
        said = speech.wait(f"{name}.", f"{position} of 2")
        check(f"Orca: Tab to {name}, said as radio button {position} of 2 of \"{row}\"",
              said and any(line.startswith(f"{row} panel") for line in said) == (position == 1) and
              any("radio button" in line for line in said), speech.since_mark())
        if choose:
            keys(window, speech, "space")
            check(f"Orca: Space chooses {name}, and \"{row}: {name}.\" is said",
                  speech.wait(f"notification {row}: {name}."), speech.since_mark())
    keys(window, speech, "Tab")
    check("Orca: Tab to Start", speech.wait("Start"), speech.since_mark())

    def new_game(key, words, first="the computer moves first. The computer played the "):
        """A key that starts a game: the new game (one the computer opens with its move) said
        with no input after the key, and the board's centre as focused, or its top left corner
        when the computer's opening took the centre. The focused cell, None on a failure."""
        keys(window, speech, key)
        said = speech.wait(f"notification {words}: you play noughts, and {first}", seconds=10)
        _, contents = board_of(game.frame())
        cell = 4 if contents[4] == "empty" else 0
        # Orca says the focus where it lands (a cell says its whole row, then the row's
        # number) and the notification as it shows, in either order.
        focus = speech.wait(f"{PLACES[cell]}, empty", seconds=10)
        lines = speech.since_mark()
        check(f"Orca: {key} says \"{words}\", {first.split('.')[0]}, with no input after it",
              said, lines)
        check(f"Orca: after {words.lower()} the {PLACES[cell]} is said as focused, "
              "never Back, Restart, Next game or a disabled control",
              focus and not any(word in line for line in lines for word in NOT_ON_A_NEW_GAME), lines)
        return cell if said and focus else None

    if new_game("Return", "New game") is None:
        return False
    # From the board Tab goes to Restart.
    keys(window, speech, "Tab")
    check("Orca: Tab from the board, Restart", speech.wait("Restart"), speech.since_mark())
    focus = new_game("Return", "Game restarted")
    if focus is None:
        return False
    # The game played out by the keyboard: the arrows from the focused cell to the chosen one,
    # Space, each move said with the computer's answer.
    for move in range(1, 6):
        frame = game.frame()
        status = child_named_role(frame, "status bar").name
        if not status.startswith("Your move"):
            break
        _, contents = board_of(frame)
        k = choose_cell(contents, "nought", "cross", True)
        steps = []
        steps += ["Down" if k // 3 > focus // 3 else "Up"] * abs(k // 3 - focus // 3)
        steps += ["Right" if k % 3 > focus % 3 else "Left"] * abs(k % 3 - focus % 3)
        if steps:
            keys(window, speech, *steps)
            check(f"Orca: move {move}: the arrows reach the {PLACES[k]}",
                  speech.wait(f"{PLACES[k]}, empty"), speech.since_mark())
        focus = k
        keys(window, speech, "space")
        if not check(f"Orca: move {move}: Space plays the {PLACES[k]}, and it is said",
                     speech.wait(f"notification You played the {PLACES[k]}."), speech.since_mark()):
            return False
    check("Orca: the game is decided and its result said with the tally",
          any(any(result in line for result in ("You Win!", "You Lose...", "Tie.")) and "Wins " in line
              for line in speech.since_mark()), speech.since_mark())
    keys(window, speech, "Tab", "Tab")
    check("Orca: Tab, Tab to Next game", speech.wait("Next game"), speech.since_mark())
    # The next game passes the first move to the player.
    return new_game("Return", "New game", "you move first.") is not None


def main():
    part, path = sys.argv[1], sys.argv[2]
    if part == "probe":
        run_probe(path)
    elif part == "game":
        run_game(path)
    elif part == "orca":
        run_orca(path)
    else:
        print(f"atspi_test.py: no part {part}", file=sys.stderr)
        return 2
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

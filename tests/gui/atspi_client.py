#!/usr/bin/python3
"""Reads Vombra's main window through AT-SPI, as a screen reader does, and checks it.

    atspi_client.py CAPTION ROWS FIRST_ROW SECOND_ROW LAST_ROW FIRST_ENTRY SECOND_ENTRY

Prints the window's accessible tree (of a list that manages its rows, the first rows and the
current one only), then checks the roles, names and description of the window's controls, the
headword list's rows, and that a Down key in the list moves its current row, announces the
new row (focus and selection) and shows that row's entry. Ends with 1 after any failure.
"""

import sys
import time

import pyatspi
from gi.repository import GLib

WAIT_SECONDS = 60
SHOWN_ROWS = 3  # rows of a list that manages its own rows, printed before the current one

failures = []


def fail(message):
    print("FAIL: " + message)
    failures.append(message)


def check_equal(what, actual, expected):
    if actual != expected:
        fail("%s: %r, expected %r" % (what, actual, expected))


def run_events_until(condition, seconds=WAIT_SECONDS):
    """Dispatches AT-SPI events until the condition holds or the time is up."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        if not context.iteration(False):
            time.sleep(0.05)
    return True


def find_frame(caption):
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is None:
            continue
        for window in application:
            if window is not None and window.name == caption:
                return window
    return None


def manages_rows(node):
    return node.getState().contains(pyatspi.STATE_MANAGES_DESCENDANTS)


def describe(node):
    line = "%s %r" % (node.getRoleName(), node.name)
    if node.description:
        line += " description=%r" % node.description
    states = node.getState()
    marks = [name for state, name in ((pyatspi.STATE_FOCUSED, "focused"),
                                      (pyatspi.STATE_SELECTED, "selected"))
             if states.contains(state)]
    if marks:
        line += " [" + ", ".join(marks) + "]"
    if node.getRole() == pyatspi.ROLE_DOCUMENT_FRAME or node.getRole() == pyatspi.ROLE_TEXT:
        text = node.queryText()
        line += " text=%r" % text.getText(0, min(text.characterCount, 60))
    return line


def print_tree(node, depth=0):
    print("  " * depth + describe(node))
    if manages_rows(node):
        table = node.queryTable()
        current = table.getSelectedRows()
        print("  " * (depth + 1) + "(%d rows, %d column(s); selected rows %s)"
              % (table.nRows, table.nColumns, list(current)))
        shown = list(range(min(SHOWN_ROWS, node.childCount)))
        shown += [row for row in current if row not in shown]
        for row in shown:
            print("  " * (depth + 1) + "[%d] " % row + describe(node.getChildAtIndex(row)))
        return
    for child in node:
        if child is not None:
            print_tree(child, depth + 1)


def find(node, predicate):
    if predicate(node):
        return node
    if manages_rows(node):
        return None
    for child in node:
        if child is not None:
            found = find(child, predicate)
            if found is not None:
                return found
    return None


def named(role, name):
    return lambda node: node.getRole() == role and node.name == name


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def main():
    caption, rows, first_row, second_row, last_row, first_entry, second_entry = sys.argv[1:8]
    rows = int(rows)

    frame = None

    def window_found():
        nonlocal frame
        frame = find_frame(caption)
        return frame is not None

    if not run_events_until(window_found):
        fail("no window named %r on the accessibility bus" % caption)
        return
    print_tree(frame)

    check_equal("the window's role", frame.getRole(), pyatspi.ROLE_FRAME)

    search = find(frame, named(pyatspi.ROLE_COMBO_BOX, "Search"))
    if search is None:
        fail("no combo box named 'Search'")
    elif find(search, named(pyatspi.ROLE_TEXT, "Search")) is None:
        fail("the search box has no text field named 'Search'")

    about = find(frame, named(pyatspi.ROLE_PUSH_BUTTON, "About Vombra"))
    if about is None:
        fail("no push button named 'About Vombra'")
    elif "About box" not in about.description:
        fail("the About button's description does not say what it opens: %r" % about.description)

    entry = find(frame, named(pyatspi.ROLE_DOCUMENT_FRAME, "Entry"))
    if entry is None:
        fail("no document named 'Entry'")
    elif first_entry not in text_of(entry):
        fail("the entry shows %r, not the first headword's entry" % text_of(entry))

    headwords = find(frame, named(pyatspi.ROLE_LIST, "Headwords"))
    if headwords is None:
        fail("no list named 'Headwords'")
        return
    table = headwords.queryTable()
    check_equal("the list's rows", (headwords.childCount, table.nRows, table.nColumns),
                (rows, rows, 1))
    check_equal("the first row", headwords.getChildAtIndex(0).name, first_row)
    check_equal("the last row", headwords.getChildAtIndex(rows - 1).name, last_row)
    check_equal("the last row's role", headwords.getChildAtIndex(rows - 1).getRole(),
                pyatspi.ROLE_LIST_ITEM)
    check_equal("the current row at start", list(table.getSelectedRows()), [0])
    check_equal("the first row's index in the list",
                headwords.getChildAtIndex(0).getIndexInParent(), 0)

    # What a screen reader hears: the focus and the selection moving, each with its object.
    heard = []

    def listen(event):
        if event.type.startswith("focus") or event.detail1 == 1:
            heard.append((event.type, event.source.getRoleName(), event.source.name))

    pyatspi.Registry.registerEventListener(listen, "focus:", "object:state-changed:focused",
                                           "object:state-changed:selected")

    # The application starts to send events once it has heard of a listener: the focus is
    # moved into the list until the list or its current row is heard to have it.
    frame.queryComponent().grabFocus()
    edit = find(search, lambda node: node.getRole() == pyatspi.ROLE_TEXT) if search else None

    def list_focused():
        return ("focus:", "list item", first_row) in heard

    deadline = time.monotonic() + WAIT_SECONDS
    while not list_focused() and time.monotonic() < deadline:
        if edit is not None:
            edit.queryComponent().grabFocus()
        headwords.queryComponent().grabFocus()
        run_events_until(list_focused, 2)
    if not list_focused():
        fail("the list's current row was never heard to take the focus: %r" % heard)
        return

    del heard[:]
    pyatspi.Registry.generateKeyboardEvent(0xFF54, None, pyatspi.KEY_SYM)  # Down

    def second_row_heard():
        return (("focus:", "list item", second_row) in heard
                and ("object:state-changed:selected", "list item", second_row) in heard)

    if not run_events_until(second_row_heard):
        fail("the new current row %r was not announced: heard %r" % (second_row, heard))
    check_equal("the current row after Down", list(table.getSelectedRows()), [1])
    current = headwords.getChildAtIndex(1)
    check_equal("the current row's text after Down", current.name, second_row)
    check_equal("the current row is selected and focused",
                (current.getState().contains(pyatspi.STATE_SELECTED),
                 current.getState().contains(pyatspi.STATE_FOCUSED)), (True, True))
    if entry is not None and not run_events_until(lambda: second_entry in text_of(entry)):
        fail("after Down the entry shows %r, not the second headword's entry" % text_of(entry))

    print("after Down:")
    print_tree(headwords, 1)


if __name__ == "__main__":
    main()
    if failures:
        print("AT-SPI test: %d failures" % len(failures))
        sys.exit(1)
    print("AT-SPI test: passed")

"""Where the keyboard focus is, as a screen reader follows it.

Qt marks the control with the focus "focused", and the views and scopes that hold it too;
a control that Tab reaches is "focusable". A focus that fell on a view, a scope or a
removed row is on a node that is not focusable, or on none at all."""

from . import proc


def focused_control(app, timeout=5):
    """The node with the keyboard focus once it is one that keys act on, waiting up to
    timeout: showing, enabled and a Tab stop (or the frame of the newest open dialog or
    page itself, which takes Tab, Return and Escape), inside the newest open dialog or page
    when one is open (nothing it covers). Raises AssertionError saying where the focus is
    otherwise."""
    where = ["nothing has the focus"]

    def look():
        focused = app.find_all(None, states=["focused"])
        if not focused:
            where[0] = "nothing has the focus"
            return None
        node = focused[-1]
        dialogs = app.find_all("dialog")
        top = dialogs[-1] if dialogs else None
        if top is not None:
            # The newest dialog, or the frame around it (a sheet names its content too).
            if node == top or top in node.find_all("dialog"):
                return node
            if node not in top.find_all(None, states=["focused"]):
                where[0] = f"{node} has the focus under the open {top}"
                return None
        if not {"focusable", "enabled", "showing"} <= node.states:
            where[0] = f"{node} has the focus but is no control a key acts on " \
                       f"(states {sorted(node.states)})"
            return None
        return node

    try:
        return proc.wait_until(look, timeout, what="a focused control")
    except TimeoutError:
        raise AssertionError(f"no control has the keyboard focus after {timeout:g} s: "
                             f"{where[0]}") from None

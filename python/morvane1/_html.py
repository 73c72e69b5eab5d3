"""How a State, a Snapshot and a History show in a notebook (_repr_html_):
a compact table each. A State: its step, dt, the taons present per group
and the parameters, in the programs' number text. A Snapshot: its step and
switches, then its State. A History: its path, mode, number of snapshots,
first and last step, file size, creation time and program, then a small
player of its snapshots (_web.player_html).

history_html builds a History's table from a list of sections, so that more
(a player, say) can be added to it in one place. Limits: the numbers need
the default x87 mode; without it they are shown as numpy shows them."""
import html
import os

_GROUPS = (("PE", 0, 20), ("PES1", 20, 40), ("PES2", 40, 60))
_PARAMETERS = ("A1", "B1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3")
_STYLE = "border-collapse:collapse;font-family:monospace;font-size:90%"


def _number(x):
    from . import number_text
    try:
        return number_text(x)
    except RuntimeError:  # the x87 mode is not the programs'
        return repr(x)


def _table(title, rows):
    """A table of (label, value) rows under a title; the values are text,
    escaped here."""
    body = "".join(f"<tr><th style='text-align:left;padding:0 1em 0 0'>{html.escape(label)}</th>"
                   f"<td>{html.escape(str(value))}</td></tr>" for label, value in rows)
    return (f"<table style='{_STYLE}'><caption style='text-align:left;font-weight:bold'>{html.escape(title)}"
            f"</caption>{body}</table>")


def state_rows(s):
    present = s.present
    groups = ", ".join(f"{name} {int(present[a:b].sum())}" for name, a, b in _GROUPS)
    rows = [("step", s.step_counter), ("dt", _number(s.dt)), ("taons present", f"{int(present.sum())} ({groups})")]
    params = " ".join(f"{p}={_number(getattr(s, p))}" for p in _PARAMETERS)
    return rows + [("parameters", params)]


def state_html(s):
    return _table("morvane1.State", state_rows(s))


def snapshot_html(snap):
    on = [name for name, value in snap.switches.items() if value]
    mode = "Rovozivu" if snap.switches.get("rovozivu") else "Zazidovovi"
    rows = [("step", snap.step), ("switches", " ".join([mode] + [n for n in on if n != "rovozivu"]))]
    return _table("morvane1.Snapshot", rows + state_rows(snap.state)[1:])


def _size(path):
    try:
        n = os.stat(path).st_size
    except OSError:
        return "?"
    for unit in ("bytes", "KB", "MB", "GB"):
        if n < 1024 or unit == "GB":
            return f"{n} {unit}" if unit == "bytes" else f"{n:.1f} {unit}"
        n /= 1024


def history_sections(h):
    """The parts of a History's HTML, in order: each a piece of HTML."""
    path = os.fsdecode(h.path)
    if h._file is None:
        return [_table("morvane1.History", [("path", path), ("state", "closed")])]
    steps = h.steps()
    f = h._open()
    rows = [("path", path), ("mode", "recording" if h.mode == "w" else "reading"), ("snapshots", len(steps))]
    if steps:
        rows.append(("steps", f"{steps[0]} to {steps[-1]}"))
    rows += [("file size", _size(h.path)), ("created", f.created_at())]
    program = f.meta("program")
    if program:
        rows.append(("program", program))
    from ._web import player_html
    return [_table("morvane1.History", rows), player_html(h, steps)]


def history_html(h):
    return "".join(history_sections(h))

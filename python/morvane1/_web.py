"""A history's snapshots as one self-contained web page with a player (the
bytes of "morvane1-cli history export --format html"), written through the
programs' safe replace, or shown in a notebook: History.show() gives the
full player as an IPython HTML object, History._repr_html_ a summary with a
small player. In a notebook the page sits in a sandboxed iframe (srcdoc):
its script runs apart from the notebook and fetches nothing."""
import html
import os
import warnings

from ._trajectories import _slot_rows

_LABELS = {"none": 0, "step": 1, "time": 2}
# The small player of a notebook's summary: at most this many snapshots.
REPR_FRAMES = 200
MAX_FRAMES = 10000


def _options(history, steps, slots, every, label, title):
    if isinstance(every, bool) or not isinstance(every, int) or every < 1:
        raise ValueError(f"every is a whole number from 1, not {every!r}")
    if label not in _LABELS:
        raise ValueError(f"label is 'none', 'step' or 'time', not {label!r}")
    wanted = [False] * 60
    for r in _slot_rows(slots):
        wanted[r] = True
    if not any(wanted):
        raise ValueError("no slot chosen")
    steps = list(steps)
    if not steps:
        raise ValueError("no snapshot chosen: the history (or slice) is empty")
    if title is None:
        title = os.path.basename(os.fsdecode(history.path))
    return steps, wanted, title


def web_page(history, steps, path=None, *, slots=None, every=1, label="time", trails=False, trail_length=200,
             title=None, compact=False, max_frames=MAX_FRAMES):
    """Writes the page to path (through the safe replace) and returns None,
    or returns its bytes when path is None; with the facts of the page."""
    steps, wanted, title = _options(history, steps, slots, every, label, title)
    page, info = history._open().web_page(steps[0], steps[-1], steps, every, wanted, title, _LABELS[label],
                                          bool(trails), int(trail_length), bool(compact), int(max_frames), path)
    if info["message"] and not compact:
        warnings.warn(info["message"], stacklevel=3)
    return page, info


def iframe(page, height):
    """The page in a sandboxed iframe, for a notebook's output."""
    return (f'<iframe class="morvane1-player" sandbox="allow-scripts" style="width:100%;height:{int(height)}px;'
            f'border:0" srcdoc="{html.escape(page.decode("utf-8"), quote=True)}"></iframe>')


def show(history, steps, *, height=640, **options):
    """The full player as an IPython.display.HTML object."""
    from IPython.display import HTML
    page, _ = web_page(history, steps, None, **options)
    return HTML(iframe(page, height))


def repr_html(history):
    """A summary of the history with a small player of at most REPR_FRAMES
    snapshots (all when there are fewer, else the first, the last and
    evenly between)."""
    rows = [("path", os.fsdecode(history.path))]
    steps = history.steps()
    rows.append(("snapshots", str(len(steps))))
    if steps:
        rows.append(("steps", f"{steps[0]} to {steps[-1]}"))
    try:
        rows.append(("created", history.created_at))
    except Exception:  # noqa: BLE001 - a summary shows what it can
        pass
    table = "".join(f"<tr><th style='text-align:left;padding-right:1em'>{html.escape(k)}</th>"
                    f"<td>{html.escape(v)}</td></tr>" for k, v in rows)
    out = f"<div class='morvane1-history'><b>morvane1.History</b><table>{table}</table>"
    return out + player_html(history, steps) + "</div>"


def player_html(history, steps):
    """The small player of a notebook's summary (nothing without steps)."""
    if not steps:
        return ""
    try:
        page, info = web_page(history, steps, None, compact=True, max_frames=REPR_FRAMES)
        out = iframe(page, 400)
        if info["stride"] > 1:
            out += (f"<div style='font-size:smaller'>The player shows {info['frames']} of the "
                    f"{len(steps)} snapshots; History.show() or to_html() give more.</div>")
        return out
    except Exception as e:  # noqa: BLE001 - the summary stays without a player
        return f"<div>(no player: {html.escape(str(e))})</div>"

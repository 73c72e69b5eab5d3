"""A small notebook, executed by a Jupyter kernel through nbclient, shows a
State, a Snapshot and a History as HTML tables with their step, dt, taons
per group, switches and the history's steps and size."""
import os
import sys

import pytest

nbformat = pytest.importorskip("nbformat")
nbclient = pytest.importorskip("nbclient")

CELLS = [
    "import morvane1\ns = morvane1.square()\nh = morvane1.History('run.mrvh', mode='w')\n"
    "s.step(30, history=h, every=10, cool=True)\nh.flush()",
    "s",
    "h[20]",
    "h",
    "h.close()\nh",
]


def html_of(cell):
    for out in cell.outputs:
        if out.get("output_type") == "execute_result":
            return out["data"].get("text/html", "")
    raise AssertionError(f"no result: {cell.outputs}")


def test_reprs_in_an_executed_notebook(tmp_path, monkeypatch):
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join(sys.path))
    nb = nbformat.v4.new_notebook(cells=[nbformat.v4.new_code_cell(c) for c in CELLS])
    nbclient.NotebookClient(nb, timeout=120, kernel_name="python3",
                            resources={"metadata": {"path": str(tmp_path)}}).execute()
    state, snapshot, history, closed = (html_of(c) for c in nb.cells[1:])
    for text, parts in [
        (state, ["morvane1.State", "<th", "step", "30", "dt", "0.001", "4 (PE 4, PES1 0, PES2 0)", "B1=2.718"]),
        (snapshot, ["morvane1.Snapshot", "20", "Zazidovovi cool", "4 (PE 4, PES1 0, PES2 0)"]),
        (history, ["morvane1.History", "run.mrvh", "recording", "snapshots", "0 to 30", "file size", "KB"]),
        (closed, ["closed"]),
    ]:
        for part in parts:
            assert part in text, (part, text)

"""The module in process pools: a child forked after the parent has used the
worker threads steps normally, and every exception of the module crosses
process boundaries with its type, text and attributes."""
import concurrent.futures
import multiprocessing
import os
import pickle
import signal
import subprocess
import sys

import pytest

import morvane1
import pool_tasks
from sample_states import lattice

FORKED_POOL = """
import concurrent.futures, multiprocessing, sys
import pool_tasks
from sample_states import lattice

parent = lattice()
parent.step(3, threads=2)  # the shared worker threads run in the parent
serial = {t: pool_tasks.lattice_after(4, t) for t in (0, 1, 2)}
fork = multiprocessing.get_context("fork")
with concurrent.futures.ProcessPoolExecutor(2, mp_context=fork) as pool:
    got = {t: pool.submit(pool_tasks.lattice_after, 4, t).result() for t in (0, 1, 2)}
assert got == serial, "the forked children's steps differ"
with fork.Pool(2) as pool:
    assert pool.starmap(pool_tasks.lattice_after, [(4, 0), (4, 1), (4, 2)]) == [serial[t] for t in (0, 1, 2)]
print("ok")
"""


def run_isolated(code, timeout):
    """Runs code in a fresh interpreter in its own process group, killed
    whole (pool workers included) when it does not end in time."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, env=env, start_new_session=True)
    try:
        return child.communicate(timeout=timeout), child.returncode
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL)
        child.communicate()
        pytest.fail(f"no result within {timeout} s")


def test_a_forked_pool_steps_after_the_parent_used_its_threads():
    (out, err), rc = run_isolated(FORKED_POOL, timeout=120)
    assert rc == 0, err
    assert out.strip() == "ok"


def test_exceptions_survive_pickling(tmp_path):
    caught = []
    for fn, arg in [(pool_tasks.faulting_step, 1), (pool_tasks.missing_file, tmp_path / "none.mrv1"),
                    (pool_tasks.missing_file, tmp_path), (pool_tasks.missing_history, tmp_path / "none.mrvh")]:
        with pytest.raises(Exception) as e:
            fn(arg)
        caught.append(e.value)
    caught += [morvane1.FloatFault("Floating point overflow", 7),
               morvane1.FileError(None, "Read beyond end of file", "short.mrv1"),
               morvane1.HistoryError("'x.mrvh' is damaged", "x.mrvh", 5)]
    for e in caught:
        back = pickle.loads(pickle.dumps(e))
        assert type(back) is type(e)
        assert str(back) == str(e) and back.args == e.args
        for name in ("step", "errno", "strerror", "filename"):
            assert getattr(back, name, None) == getattr(e, name, None), name
    assert caught[0].step == 7 and str(caught[0]) == "Floating point division by zero at step 7"


@pytest.mark.parametrize("method", ["fork", "spawn"])
def test_a_fault_in_a_pool_worker_reaches_the_parent(method, tmp_path):
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=multiprocessing.get_context(method)) as pool:
        fault = pool.submit(pool_tasks.faulting_step, 2).exception(timeout=120)
        missing = pool.submit(pool_tasks.missing_file, str(tmp_path / "none.mrv1")).exception(timeout=120)
        history = pool.submit(pool_tasks.missing_history, str(tmp_path)).exception(timeout=120)
        good = pool.submit(pool_tasks.lattice_after, 2, 1).result(timeout=120)  # the pool still works
    assert type(fault) is morvane1.FloatFault
    assert (str(fault), fault.args, fault.step) == ("Floating point division by zero at step 7",
                                                    ("Floating point division by zero",), 7)
    assert isinstance(missing, FileNotFoundError) and isinstance(missing, morvane1.FileError)
    assert missing.strerror == "File not found" and str(missing) == f"{missing.filename}: File not found"
    assert missing.filename == str(tmp_path / "none.mrv1")
    assert type(history) is morvane1.HistoryError and "Not a regular file" in str(history)
    assert history.filename == str(tmp_path)
    expected = lattice()
    expected.step(2)
    assert good == expected.to_bytes()

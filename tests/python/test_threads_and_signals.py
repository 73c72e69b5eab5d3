"""Steps release the GIL, take turns on the shared worker pool, refuse to
share a state with another thread, and stop on Ctrl+C after a completed step."""
import os
import signal
import subprocess
import sys
import threading
import time

import morvane1
from sample_states import lattice


def test_other_threads_run_while_a_state_steps():
    s = morvane1.square()
    seen_busy = threading.Event()
    worker = threading.Thread(target=s.step, args=(50_000,))
    worker.start()
    while worker.is_alive():
        try:
            s.pos  # refused while the other thread steps it
        except RuntimeError as e:
            assert "another thread" in str(e)
            seen_busy.set()
    worker.join()
    assert seen_busy.is_set()
    assert s.step_counter == 50_000


def test_states_stepped_in_parallel_equal_states_stepped_alone():
    alone = [lattice(), lattice()]
    alone[1].B3 = "0.35"
    together = [x.copy() for x in alone]
    for x in alone:
        x.step(15, threads=2)
    threads = [threading.Thread(target=x.step, args=(15,), kwargs={"threads": 2}, daemon=True) for x in together]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=120)
        assert not t.is_alive()
    assert [x.to_bytes() for x in together] == [x.to_bytes() for x in alone]


CHILD = """
import sys, morvane1
s = morvane1.square()
print("ready", flush=True)
try:
    s.step(2**31 - 1)
except KeyboardInterrupt:
    print(s.step_counter, s.to_bytes().hex(), flush=True)
    sys.exit(0)
sys.exit(1)
"""


def test_ctrl_c_stops_after_a_completed_step():
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdout=subprocess.PIPE, text=True, env=env)
    try:
        assert child.stdout.readline().strip() == "ready"
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=30)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert child.returncode == 0
    count, record = out.split()
    expected = morvane1.square()
    expected.step(int(count))
    assert int(count) > 0
    assert bytes.fromhex(record) == expected.to_bytes()


FPU_CHILD = """
import ctypes, sys, morvane1
libm = ctypes.CDLL("libm.so.6")
s = morvane1.square()
before = s.to_bytes()
for change, undo in [("fesetround", 0x400), ("feenableexcept", 0x4)]:
    getattr(libm, change)(undo)
    try:
        s.step(10)
    except RuntimeError as e:
        print("refused", e)
    if change == "fesetround":
        libm.fesetround(0)
    else:
        libm.fedisableexcept(0x4)
s.step(10)
print(s.step_counter, s.to_bytes() != before)
"""


def test_a_changed_x87_mode_is_refused():
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run([sys.executable, "-c", FPU_CHILD], capture_output=True, text=True, env=env, timeout=60)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("refused State.step(): the x87 control word of this thread is 0x077f")
    assert lines[1].startswith("refused State.step(): the x87 control word of this thread is 0x037b")
    assert lines[2] == "10 True"

"""The physical quantities come from the core: the forces are the ones the
step uses, bit for bit, and the graphs' quantities agree with each other and
with the positions and velocities they are made of."""
import os
import subprocess
import sys

import numpy as np
import pytest

import morvane1
from sample_states import LD, lattice, value_bytes


def at_rest(make):
    s = make()
    s.vel = np.zeros((60, 3), LD)
    return s


@pytest.mark.parametrize("make", [lattice, morvane1.square])
@pytest.mark.parametrize("switches", [{}, dict(rovozivu=True), dict(pes1_out=True, pes2_out=True, cool=True)])
@pytest.mark.parametrize("threads", [1, 2])
def test_one_step_from_rest_gives_forces_times_dt(make, switches, threads):
    s = at_rest(make)  # at rest, vel = c * 0 + force * dt, with or without cool
    forces = s.forces(**switches)
    s.step(1, threads=threads, **switches)
    expected = forces * s.dt
    assert np.array_equal(value_bytes(s.vel), value_bytes(expected))
    assert np.any(forces[s.present] != 0)
    assert not np.any(forces[~s.present])


def test_forces_follow_the_switches_and_fault_like_a_step():
    s = lattice()
    assert not np.array_equal(s.forces(), s.forces(rovozivu=True))
    held = s.forces(blockade=True)  # the law's force; the step keeps those slots in place
    assert np.array_equal(value_bytes(held), value_bytes(s.forces()))
    pos = s.pos.copy()
    pos[1] = pos[0]  # two taons at one place
    s.pos = pos
    s.step_counter = 9
    with pytest.raises(morvane1.FloatFault) as caught:
        s.forces()
    with pytest.raises(morvane1.FloatFault) as stepped:
        s.step()
    assert (str(caught.value), caught.value.step) == (str(stepped.value), stepped.value.step) == (str(stepped.value), 10)


def test_time_is_steps_times_dt():
    s = morvane1.square("0.25")
    s.step(6)
    assert s.time == LD("1.5") and isinstance(s.time, np.longdouble)
    s.step_counter = 3
    s.dt = "0.1"
    assert s.time == LD(3) * LD("0.1")


def test_pair_distances_are_condensed_and_agree_with_the_extremes():
    s = lattice()
    s.step(2)
    present = np.ones(60, bool)
    present[[4, 17, 33]] = False
    s.present = present
    d = s.pair_distances()
    pos = s.pos[s.present]
    m = len(pos)
    assert d.dtype == np.longdouble and d.shape == (m * (m - 1) // 2,)
    i, j = np.triu_indices(m, 1)
    diff = pos[j] - pos[i]
    expected = np.sqrt((diff[:, 0] * diff[:, 0] + diff[:, 1] * diff[:, 1]) + diff[:, 2] * diff[:, 2])
    assert np.array_equal(value_bytes(d), value_bytes(expected))
    assert value_bytes(np.array([s.min_pair_distance(), s.max_pair_distance()])).tobytes() == \
        value_bytes(np.array([d.min(), d.max()])).tobytes()


def test_kinetic_measure_and_centre():
    s = lattice()
    s.step(3)
    vel, pos = s.vel[s.present], s.pos[s.present]
    kinetic = LD(0)
    for u in vel:
        kinetic = kinetic + ((u[0] * u[0] + u[1] * u[1]) + u[2] * u[2]) / 2
    assert value_bytes(np.array([s.kinetic_measure()])).tobytes() == value_bytes(np.array([kinetic])).tobytes()
    total = np.zeros(3, LD)
    for p in pos:
        total = total + p
    assert np.array_equal(value_bytes(s.centre()), value_bytes(total / LD(len(pos))))


@pytest.mark.parametrize("present", [[], [7]])
def test_quantities_of_too_few_taons_are_nan(present):
    s = lattice()
    flags = np.zeros(60, bool)
    flags[present] = True
    s.present = flags
    assert s.pair_distances().shape == (0,)
    assert np.isnan(s.min_pair_distance()) and np.isnan(s.max_pair_distance())
    assert np.isnan(s.centre()).all() == (not present)
    u = s.vel[7]
    assert s.kinetic_measure() == (((u[0] * u[0] + u[1] * u[1]) + u[2] * u[2]) / 2 if present else 0)


MODE_CHILD = """
import ctypes, morvane1
from sample_states import lattice, value_bytes
libm = ctypes.CDLL("libm.so.6")
s = lattice()
s.step(1)
quantities = {"State.forces()": lambda: value_bytes(s.forces(cool=True)).tobytes(),
              "State.pair_distances()": lambda: value_bytes(s.pair_distances()).tobytes(),
              "State.kinetic_measure()": lambda: value_bytes(s.kinetic_measure()).tobytes(),
              "State.centre()": lambda: value_bytes(s.centre()).tobytes(),
              "State.min_pair_distance()": lambda: value_bytes(s.min_pair_distance()).tobytes(),
              "State.max_pair_distance()": lambda: value_bytes(s.max_pair_distance()).tobytes(),
              "State.time": lambda: value_bytes(s.time).tobytes()}
before = {name: q() for name, q in quantities.items()}
for change, arg, undo, undo_arg in [("fesetround", 0x400, "fesetround", 0), ("fesetround", 0xc00, "fesetround", 0),
                                    ("feenableexcept", 0x4, "fedisableexcept", 0x4)]:
    getattr(libm, change)(arg)
    for name, q in quantities.items():
        try:
            q()
            print("computed", name)
        except RuntimeError as e:
            print("refused" if str(e).startswith(name + ": the x87 control word") else "other message", name)
    getattr(libm, undo)(undo_arg)
print("same after" if {name: q() for name, q in quantities.items()} == before else "different after")
"""


def test_quantities_refuse_a_changed_x87_mode():
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run([sys.executable, "-c", MODE_CHILD], capture_output=True, text=True, env=env, timeout=60)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert len(lines) == 3 * 7 + 1
    assert all(line.startswith("refused ") for line in lines[:-1]), lines
    assert lines[-1] == "same after"


def test_arrays_of_quantities_are_the_same_bytes_each_time():
    """Only ten bytes of a longdouble hold its value; the other six are zero,
    so that equal results hash and compare equal as bytes."""
    s = lattice()
    for q in (s.pair_distances, s.centre, s.forces):
        assert {q().tobytes() for _ in range(20)} == {q().tobytes()}
        raw = np.ascontiguousarray(q()).view(np.uint8).reshape(-1, 16)
        assert not raw[:, 10:].any()


TEXT_CHILD = """
import ctypes, sys, morvane1
libm = ctypes.CDLL("libm.so.6")
s = morvane1.square()
with morvane1.History(sys.argv[1], mode="w") as h:
    s.step(2, history=h)
h = morvane1.History(sys.argv[1])
before = s.to_bytes()
texts = {"square": lambda: morvane1.square("0.001"),
         "dt": lambda: setattr(s, "dt", "0.002"),
         "A1": lambda: setattr(s, "A1", "1.5"),
         "number_text": lambda: morvane1.number_text(0.1),
         "to_extxyz": lambda: h.to_extxyz(sys.argv[1] + ".xyz")}
libm.fesetround(0x800)  # upward
for name, make in texts.items():
    try:
        make()
        print("made", name)
    except RuntimeError as e:
        print("refused" if "x87 control word" in str(e) else "other message", name)
shown = repr(s)
libm.fesetround(0)
print("unchanged" if s.to_bytes() == before else "changed", "repr" if "step 2" in shown else "no repr")
"""


def test_numbers_from_and_to_text_refuse_a_changed_x87_mode(tmp_path):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run([sys.executable, "-c", TEXT_CHILD, str(tmp_path / "h.mrvh")], capture_output=True,
                          text=True, env=env, timeout=60)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines == [f"refused {name}" for name in ("square", "dt", "A1", "number_text", "to_extxyz")] + [
        "unchanged repr"], lines

"""Steps from Python give the same bytes as the command-line tool, for one and
two threads and the switches of the window."""
import pytest

import morvane1
from sample_states import cli, lattice

SWITCHES = [
    ({}, []),
    ({"rovozivu": True, "cool": True}, ["--rovozivu", "--cool"]),
    ({"blockade": True, "pe_out": True, "pes2_out": True}, ["--blockade", "--pe-out", "--pes2-out"]),
    ({"pes1_out": True}, ["--pes1-out"]),
]


def test_square_is_the_tools_square(tmp_path):
    out = tmp_path / "sq.mrv1"
    assert cli("square", out, "--dt", "0.001").returncode == 0
    assert morvane1.square().to_bytes() == out.read_bytes()
    assert morvane1.square("0.25").to_bytes() != out.read_bytes()


@pytest.mark.parametrize("name,steps", [("square", 1500), ("lattice", 25)])
@pytest.mark.parametrize("threads", [1, 2])
@pytest.mark.parametrize("kwargs,flags", SWITCHES)
def test_steps_match_the_tool(tmp_path, name, steps, threads, kwargs, flags):
    start = morvane1.square() if name == "square" else lattice()
    src, out = tmp_path / "in.mrv1", tmp_path / "out.mrv1"
    start.save(src)
    done = cli("run", src, out, "--steps", steps, "--threads", threads, *flags)
    assert done.returncode == 0, done.stderr

    s = morvane1.load(src)
    s.step(steps, threads=threads, **kwargs)
    assert s.step_counter == steps
    assert s.to_bytes() == out.read_bytes()
    if not (name == "square" and kwargs.get("pe_out")):  # the square's taons are all PE sources
        assert s.to_bytes() != start.to_bytes()


def test_steps_in_several_calls_equal_one_call():
    one, parts = lattice(), lattice()
    one.step(12, threads=2)
    for n in (5, 0, 7):
        parts.step(n, threads=1)
    assert parts.step_counter == 12
    assert parts.to_bytes() == one.to_bytes()

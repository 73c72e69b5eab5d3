"""Arithmetic faults raise morvane1.FloatFault with the fault's text and the
failing step, and leave the state as after the last completed step."""
import numpy as np
import pytest

import morvane1
from sample_states import LD, lattice, runaway


def two_taons(**params):
    s = morvane1.square()
    present = np.zeros(60, np.uint8)
    present[[0, 2]] = 1
    s.present = present
    for name, value in params.items():
        setattr(s, name, value)
    return s


@pytest.mark.parametrize("threads", [1, 2])
@pytest.mark.parametrize(
    "state,message",
    [
        (lambda: two_taons(pos=np.zeros((60, 3), LD)), "Floating point division by zero"),
        (lambda: two_taons(B2=LD("-0.3")), "Invalid floating point operation"),
        (lambda: two_taons(C3=0), "Floating point division by zero"),
        (lambda: two_taons(B1=-100000), "Floating point overflow"),
        (lambda: lattice_with(D3=LD("-1.2")), "Invalid floating point operation"),
    ],
)
def test_a_fault_at_the_first_step(state, message, threads):
    s = state()
    before = s.to_bytes()
    with pytest.raises(morvane1.FloatFault) as caught:
        s.step(10, threads=threads)
    assert caught.value.args == (message,) and str(caught.value) == f"{message} at step 1"
    assert caught.value.step == 1
    assert s.step_counter == 0 and s.to_bytes() == before


def lattice_with(**params):
    s = lattice()
    for name, value in params.items():
        setattr(s, name, value)
    return s


def test_a_fault_later_in_a_run_keeps_the_last_completed_step():
    s = runaway()
    s.step(4)
    with pytest.raises(ArithmeticError) as caught:
        s.step(100)
    assert isinstance(caught.value, morvane1.FloatFault)
    assert str(caught.value) == "Floating point overflow at step 12"
    assert caught.value.step == 12
    assert s.step_counter == 11

    expected = runaway()
    expected.step(11)
    assert s.to_bytes() == expected.to_bytes()
    x = LD(0)
    for _ in range(11):
        x = x + LD("1e4931")
    assert s.pos[0, 0] == x and s.vel[0, 0] == LD("1e4931")
    with pytest.raises(morvane1.FloatFault) as again:
        s.step()
    assert again.value.step == 12 and s.to_bytes() == expected.to_bytes()


def test_faults_follow_the_step_counter_of_a_loaded_run():
    s = two_taons(pos=np.zeros((60, 3), LD))
    s.step_counter = 41
    with pytest.raises(morvane1.FloatFault) as caught:
        s.step()
    assert caught.value.step == 42 and s.step_counter == 41


def test_bad_step_arguments():
    s = lattice()
    with pytest.raises(ValueError):
        s.step(-1)
    with pytest.raises(ValueError):
        s.step(1, threads=-2)
    with pytest.raises(TypeError):
        s.step(1, True)  # the switches are keyword-only
    assert s.step_counter == 0

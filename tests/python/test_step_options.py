"""step()'s counts are whole numbers (never bools) that keep the step counter
in the programs' 32-bit range; the callback sees the progress and may stop
a run."""
import numpy as np
import pytest

import morvane1
from sample_states import lattice

LIMIT = 2147483647


@pytest.mark.parametrize("call", [
    lambda s: s.step(True),
    lambda s: s.step(False),
    lambda s: s.step(2.0),
    lambda s: s.step("3"),
    lambda s: s.step(1, threads=True),
    lambda s: s.step(1, every=True, callback=print),
    lambda s: s.step(1, callback=5),
])
def test_counts_that_are_not_whole_numbers_are_refused(call):
    s = morvane1.square()
    with pytest.raises(TypeError):
        call(s)
    assert s.step_counter == 0 and s == morvane1.square()


def test_whole_numbers_of_any_integer_type():
    s = morvane1.square()
    s.step(np.int64(2), threads=np.uint8(1))
    s.step_counter = np.int32(5)
    assert s.step_counter == 5


def test_the_step_counter_stays_in_the_programs_range():
    s = morvane1.square()
    for bad in (LIMIT + 1, 2**63, -1):
        with pytest.raises(ValueError, match="2147483647"):
            s.step_counter = bad
    with pytest.raises(TypeError):
        s.step_counter = True
    s.step_counter = LIMIT - 2
    before = s.to_bytes()
    with pytest.raises(ValueError, match="2147483647"):
        s.step(3)  # refused before any step
    assert s.step_counter == LIMIT - 2 and s.to_bytes() == before
    s.step(2)
    assert s.step_counter == LIMIT
    with pytest.raises(ValueError):
        s.step()
    s.step(0)


def test_the_callback_sees_the_progress():
    seen = []
    s = lattice()
    s.step(10, callback=seen.append, every=3)
    assert seen == [3, 6, 9, 10]
    seen.clear()
    s.step(5, callback=seen.append)
    assert seen[-1] == 5 and seen == sorted(seen)
    plain = lattice()
    plain.step(15)
    assert s == plain and s.step_counter == 15


def test_an_exception_of_the_callback_ends_the_run_after_a_completed_step():
    class Enough(Exception):
        pass

    def stop_at_4(done):
        if done == 4:
            raise Enough

    s = lattice()
    with pytest.raises(Enough):
        s.step(10, callback=stop_at_4, every=2)
    expected = lattice()
    expected.step(4)
    assert s.step_counter == 4 and s == expected

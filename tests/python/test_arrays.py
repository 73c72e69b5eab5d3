"""Positions, velocities, presence flags and reals go to numpy and back bit for
bit; assignments set the per-step copies; wrong arrays are refused whole."""
import copy
import pickle

import numpy as np
import pytest

import morvane1
from sample_states import LD, lattice, value_bytes


def odd_values(rng, shape):
    """Random ten-byte patterns with the unusual x87 encodings mixed in:
    signalling and quiet NaNs with payloads, pseudo-NaNs, infinities, -0,
    denormals, pseudo-denormals and unnormals."""
    raw = np.zeros(shape + (16,), np.uint8)
    raw[..., :10] = rng.integers(0, 256, shape + (10,), dtype=np.uint8)
    specials = [
        (0x8000000000000001, 0x7FFF),  # signalling NaN, payload 1
        (0xC0000000DEADBEEF, 0xFFFF),  # quiet NaN with payload, negative
        (0x0000000000000123, 0x7FFF),  # pseudo-NaN (integer bit clear)
        (0x8000000000000000, 0x7FFF),  # +infinity
        (0x8000000000000000, 0xFFFF),  # -infinity
        (0x0000000000000000, 0x8000),  # -0
        (0x0000000000000001, 0x0000),  # smallest denormal
        (0x8000000000000001, 0x0000),  # pseudo-denormal
        (0x0000000000000005, 0x1234),  # unnormal
    ]
    flat = raw.reshape(-1, 16)
    for n, (mant, se) in enumerate(specials):
        flat[n, :8] = np.frombuffer(mant.to_bytes(8, "little"), np.uint8)
        flat[n, 8:10] = np.frombuffer(se.to_bytes(2, "little"), np.uint8)
    return raw.view(LD).reshape(shape), raw[..., :10]


def record_block(record, offset, count):
    return np.frombuffer(record, np.uint8, count * 10, offset).reshape(count, 10)


def test_positions_and_velocities_keep_every_bit():
    rng = np.random.default_rng(13)
    s = morvane1.State()
    pos, pos_bytes = odd_values(rng, (60, 3))
    vel, vel_bytes = odd_values(rng, (60, 3))
    s.pos, s.vel = pos, vel
    assert np.array_equal(value_bytes(s.pos), pos_bytes)
    assert np.array_equal(value_bytes(s.vel), vel_bytes)
    record = s.to_bytes()
    for column, offset in enumerate((120, 720, 1320)):
        assert np.array_equal(record_block(record, offset, 60), pos_bytes[:, column])
    for column, offset in enumerate((1920, 2520, 3120)):
        assert np.array_equal(record_block(record, offset, 60), vel_bytes[:, column])
    assert s.pos.dtype == np.longdouble and s.pos.shape == (60, 3)


def test_reals_keep_every_bit():
    rng = np.random.default_rng(7)
    values, raw = odd_values(rng, (11,))
    s = morvane1.State()
    names = ["dt", "A1", "B1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3"]
    for name, v in zip(names, values):
        setattr(s, name, v)
    got = np.array([getattr(s, name) for name in names], LD)
    assert np.array_equal(value_bytes(got), raw)
    record = s.to_bytes()
    assert np.array_equal(record_block(record, 0, 1)[0], raw[0])
    assert np.array_equal(record_block(record, 16, 10), raw[1:])
    assert isinstance(s.dt, np.longdouble)


def test_reals_from_ints_floats_and_texts():
    s = morvane1.State()
    for value, expected in [(3, LD(3)), (0.1, LD(0.1)), ("0.1", LD("0.1")), (" -2.5E3 ", LD(-2500)),
                            (np.float32(0.5), LD(0.5)), (np.longdouble("2.718"), LD("2.718"))]:
        s.B1 = value
        assert value_bytes(np.array([s.B1])).tobytes() == value_bytes(np.array([expected])).tobytes(), value
    assert LD("0.1") != LD(0.1)  # the text gives the extended value, the float the double


def test_records_and_presence_flags_round_trip():
    rng = np.random.default_rng(2026)
    record = rng.integers(0, 256, 3784, dtype=np.uint8).tobytes()
    s = morvane1.from_bytes(record)
    assert s.to_bytes() == record  # padding included
    assert morvane1.from_bytes(bytearray(record)).to_bytes() == record
    assert np.array_equal(s.present_bytes, np.frombuffer(record, np.uint8, 60, 3720))
    assert np.array_equal(s.present, np.frombuffer(record, np.uint8, 60, 3720) != 0)
    flags = np.arange(60, dtype=np.uint8) * 4
    for name in ("present", "present_bytes"):  # a uint8 array is written as it is
        s.present_bytes = np.zeros(60, np.uint8)
        setattr(s, name, flags)
        assert np.array_equal(s.present_bytes, flags)
        assert s.to_bytes()[3720:3780] == flags.tobytes()
    assert s.to_bytes()[3780:] == record[3780:]


def test_assigned_positions_and_velocities_step_like_a_loaded_file():
    s = lattice()
    s.step(2)
    s.pos = s.pos * LD("1.01")
    s.vel = s.vel + LD("0.003")
    loaded = morvane1.from_bytes(s.to_bytes())
    s.step(3)
    loaded.step(3)
    assert s.to_bytes() == loaded.to_bytes()


def test_arrays_in_any_memory_order():
    pos = lattice().pos
    s = morvane1.State()
    s.pos = np.asfortranarray(pos)
    assert np.array_equal(value_bytes(s.pos), value_bytes(pos))
    spaced = np.zeros((120, 3), LD)
    spaced[::2] = pos
    s.vel = spaced[::2]
    assert np.array_equal(value_bytes(s.vel), value_bytes(pos))


BAD_ARRAYS = [
    # (property, value, error): a value of another type, or of a dtype numpy
    # does not cast to longdouble safely, is a TypeError, an array of the
    # right dtype and another shape a ValueError
    ("pos", np.zeros((60, 3), np.complex128), TypeError),
    ("pos", np.zeros((60, 3), bool), TypeError),
    ("pos", np.zeros((60, 3), object), TypeError),
    ("pos", np.full((60, 3), "1"), TypeError),
    ("pos", np.zeros((60, 4)), ValueError),
    ("pos", np.zeros((59, 3), LD), ValueError),
    ("pos", np.zeros((60, 4), LD), ValueError),
    ("pos", np.zeros((3, 60), LD), ValueError),
    ("pos", np.zeros(180, LD), ValueError),
    ("pos", [[0.0] * 3] * 60, TypeError),
    ("vel", np.zeros((60, 3), np.clongdouble), TypeError),
    ("vel", np.zeros((1, 60, 3), LD), ValueError),
    ("vel", None, TypeError),
    ("present", np.ones(60, np.int64), TypeError),
    ("present_bytes", np.ones(60, bool), TypeError),
    ("present", np.ones((60, 1), np.uint8), ValueError),
    ("present", np.ones(61, np.uint8), ValueError),
    ("present", [1] * 60, TypeError),
]


@pytest.mark.parametrize("dtype", [np.float64, np.float32, np.float16, np.int64, np.uint64, np.int8,
                                   np.dtype(np.longdouble).newbyteorder()])
def test_arrays_numpy_casts_safely_are_taken_exactly(dtype):
    """As s.dt takes np.float32(0.5): an array numpy casts to longdouble
    without loss is taken, each value exactly."""
    values = np.arange(180).reshape(60, 3)
    if np.dtype(dtype).kind == "f":
        values = values / 8 - np.float16(3.125)  # exact in float16 too
    a = values.astype(dtype)
    s = lattice()
    s.pos = a
    s.vel = a
    assert np.array_equal(s.pos, a.astype(LD)) and np.array_equal(s.vel, np.asarray(a, LD))
    assert s.pos.dtype == LD


@pytest.mark.parametrize("name,value,error", BAD_ARRAYS)
def test_wrong_arrays_raise_and_change_nothing(name, value, error):
    s = lattice()
    before = s.to_bytes()
    with pytest.raises(error, match=name):
        setattr(s, name, value)
    assert s.to_bytes() == before


@pytest.mark.parametrize("value,error", [
    ("abc", ValueError), ("1,5", ValueError), ("", ValueError),
    ([1.0], TypeError), (np.zeros(2, LD), TypeError), (None, TypeError), (True, TypeError), (1 + 2j, TypeError),
    (object(), TypeError), (10**5000, OverflowError), (-(2**16384), OverflowError),
], ids=lambda v: v.__name__ if isinstance(v, type) else type(v).__name__)
def test_wrong_reals_raise_and_change_nothing(value, error):
    s = lattice()
    before = s.to_bytes()
    with pytest.raises(error, match="dt") as caught:
        s.dt = value
    assert str(caught.value).startswith("dt")  # the module's own message
    assert s.to_bytes() == before


def test_ints_of_any_size_give_the_nearest_extended_value():
    s = lattice()
    for n, want in [(2**70, LD(2)**70), (-(2**70) - 1, -(LD(2)**70)), (2**64 - 1, LD(2**64 - 1)),
                    (2**64 + 2**0, LD(2)**64),                   # below the half: down
                    (2**65 + 2, LD(2)**65),                       # a tie: to the even significand
                    (2**65 + 6, LD(2)**65 + 8),                   # a tie: to the even significand
                    (2**66 + 5, LD(2)**66 + 8),                   # above the half: up
                    (2**128 - 1, LD(2)**128),                     # rounds up into the next power of two
                    (10**30, LD("1e30"))]:
        s.dt = n
        assert value_bytes(np.array(s.dt)).tobytes() == value_bytes(np.array(want)).tobytes(), n
    s.dt = 2**16384 - 2**(16384 - 64)  # the largest extended value
    assert s.dt == np.finfo(LD).max


def test_in_place_operations_say_to_assign_the_whole_array():
    s = lattice()
    before = s.to_bytes()
    def add_to_item(): s.pos[0] += 1
    def add_to_copy():
        p = s.vel
        p += 1
    def ufunc_out(): np.multiply(s.present_bytes, 2, out=s.present_bytes)
    def item(): s.pos[0, 0] = 1
    for name, write in [("pos", add_to_item), ("vel", add_to_copy), ("present_bytes", ufunc_out), ("pos", item)]:
        with pytest.raises(ValueError, match=rf"assign the whole array instead: a = s\.{name}\.copy\(\)"):
            write()
    assert s.to_bytes() == before
    total = s.pos + 1  # arithmetic on a copy still works, and gives a plain numpy array
    assert type(total) is np.ndarray and total.dtype == LD
    assert type(s.pos.sum()) is LD


def test_arrays_print_as_numpy_arrays():
    s = lattice()
    for a in (s.pos, s.vel[:2], s.present):
        assert repr(a) == repr(np.array(a)) and repr(a).startswith("array(")
        assert str(a) == str(np.array(a))


def test_from_bytes_needs_a_whole_record():
    for size in (0, 3783, 3785):
        with pytest.raises(ValueError, match="3784"):
            morvane1.from_bytes(bytes(size))


def test_copies_are_independent():
    s = lattice()
    s.step(1)
    for c in (s.copy(), copy.copy(s), copy.deepcopy(s), pickle.loads(pickle.dumps(s))):
        assert c.to_bytes() == s.to_bytes() and c.step_counter == 1
        c.step(1)
        assert c.to_bytes() != s.to_bytes() and s.step_counter == 1


def test_fresh_states():
    s = morvane1.State()
    assert not s.present.any() and s.step_counter == 0 and s.to_bytes() == bytes(3784)
    sq = morvane1.square()
    assert list(sq.present[:5]) == [1, 1, 1, 1, 0]
    assert sq.pos[0].tolist() == [LD("0.212"), LD("0.212"), LD("-0.212")]
    assert (sq.A1, sq.B1, sq.B2, sq.C3, sq.D3, sq.dt) == (1, LD("2.718"), LD("0.3"), LD("0.671"), LD("1.2"), LD("0.001"))
    assert repr(sq) == "<morvane1.State: step 0, dt 0.001, 4 taons present>"

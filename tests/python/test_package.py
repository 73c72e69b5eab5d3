"""What a numpy user meets first: read-only arrays that say how to change a
state, presence as bool, equality and text of a state, the version, the
signatures and the type stubs, bytes only from byte objects, argument errors
worded as Python's own and tracebacks without the package's inner frames."""
import inspect
import pathlib
import pickle
import re
import traceback

import numpy as np
import pytest

import morvane1
from sample_states import LD, ROOT, lattice, runaway


@pytest.mark.parametrize("name", ["pos", "vel", "present", "present_bytes"])
def test_arrays_are_read_only_copies(name):
    s = lattice()
    a = getattr(s, name)
    assert not a.flags.writeable
    with pytest.raises(ValueError, match=rf"s\.{name}\.copy\(\).*s\.{name} = "):
        a[0] = 0
    with pytest.raises(ValueError, match=rf"s\.{name} = "):
        a[1:3] = 0
    b = a.copy()
    b[0] = 0  # a copy of the copy is the user's own
    assert type(a * 2) is np.ndarray or a.dtype == bool
    assert s == lattice()


def test_presence_as_bool_selects_present_taons():
    s = morvane1.square()
    assert s.present.dtype == bool and s.present.sum() == 4
    assert np.array_equal(s.pos[s.present], s.pos[:4])
    flags = np.zeros(60, bool)
    flags[[2, 59]] = True
    s.present = flags
    assert np.array_equal(s.present_bytes, flags.astype(np.uint8))
    assert s.to_bytes()[3720:3780] == flags.astype(np.uint8).tobytes()


def test_equality_and_text():
    s, t = lattice(), lattice()
    assert s == t and not (s != t) and s != 3
    t.step_counter = 5
    assert s == t  # the record decides, not the counter
    t.dt = "0.002"
    assert s != t
    with pytest.raises(TypeError):
        hash(s)
    t.step(2)
    assert repr(t) == "<morvane1.State: step 7, dt 0.002, 60 taons present>"


def test_version_is_the_projects():
    text = (ROOT / "CMakeLists.txt").read_text()
    assert morvane1.__version__ == re.search(r"project\(Morvane1 VERSION ([0-9.]+)", text).group(1)


PUBLIC = ["load", "square", "from_bytes", "number_text", "State.step", "State.save", "State.forces",
          "State.pair_distances", "History.at_or_before", "History.append", "History.to_xarray",
          "History.to_pandas", "History.to_extxyz"]


def test_signatures_and_stubs():
    for owner, names in [(morvane1, morvane1.__all__), (morvane1.State, dir(morvane1.State)),
                         (morvane1.History, dir(morvane1.History))]:
        for name in names:
            obj = getattr(owner, name)
            if callable(obj) and not isinstance(obj, type) and (not name.startswith("_") or name in (
                    "__init__", "__eq__", "__copy__", "__deepcopy__", "__getitem__", "__reversed__")):
                inspect.signature(obj)  # raises ValueError when there is none
    assert str(inspect.signature(morvane1.square)) == "(dt='0.001')"
    assert "square(\"0.001\")" in morvane1.square.__doc__ and "0.001" in morvane1.State.dt.__doc__
    assert morvane1.square(0.001) != morvane1.square() == morvane1.square("0.001")
    step = inspect.signature(morvane1.State.step).parameters
    assert list(step)[1:] == ["n", "rovozivu", "cool", "blockade", "pe_out", "pes1_out", "pes2_out",
                              "threads", "callback", "every", "history"]
    package = pathlib.Path(morvane1.__file__).parent
    stubs = (package / "__init__.pyi").read_text()
    for name in morvane1.__all__:
        assert re.search(rf"\b{name}\b", stubs), name
    for name in PUBLIC:
        assert f"def {name.split('.')[-1]}(" in stubs, name
    assert (package / "py.typed").exists()


@pytest.mark.parametrize("value", [3784, "x" * 3784, None, [0] * 3784, np.zeros(3784, np.uint8),
                                   np.frombuffer(lattice().to_bytes(), np.uint8), np.zeros(473, np.float64)])
def test_from_bytes_takes_only_byte_objects(value):
    with pytest.raises(TypeError, match="from_bytes takes bytes"):
        morvane1.from_bytes(value)


def test_from_bytes_of_byte_objects():
    record = lattice().to_bytes()
    for b in (bytearray(record), memoryview(record), memoryview(np.frombuffer(record, np.uint8))):
        assert morvane1.from_bytes(b) == lattice()


def test_argument_errors_read_as_pythons_own():
    s = lattice()
    cases = [
        (lambda: s.step(1, pes_out=True), TypeError, r"^State\.step\(\) got an unexpected keyword argument 'pes_out'$"),
        (lambda: s.forces(rovozivo=True), TypeError, r"^State\.forces\(\) got an unexpected keyword argument 'rovozivo'$"),
        (lambda: morvane1.square(td="0.001"), TypeError, r"^square\(\) got an unexpected keyword argument 'td'$"),
        (lambda: morvane1.load(), TypeError, r"^load\(\) missing 1 required positional argument: 'path'$"),
        (lambda: s.step(1, 2), TypeError, r"^State\.step\(\) takes from 1 to 2 positional arguments but 3 were given$"),
        (lambda: s.step(1, n=2), TypeError, r"^State\.step\(\) got multiple values for argument 'n'$"),
        (lambda: s.step(1, cool="yes"), TypeError, r"^State\.step\(\): cool takes True or False, got str$"),
        (lambda: s.step(1, cool=None), TypeError, r"cool takes True or False"),
        (lambda: s.step(1, history="x.mrvh"), TypeError, r"history takes a morvane1\.History .*mode=\"w\".*not str"),
        (lambda: morvane1.number_text(1, separator=5), TypeError, r"separator takes a str, got int"),
    ]
    for call, error, message in cases:
        with pytest.raises(error, match=message):
            call()
    assert s.step_counter == 0
    s.step(1, cool=np.bool_(True))  # numpy's bools are bools
    assert s.step_counter == 1


def test_tracebacks_show_the_package_and_no_wrapper_frame():
    s = runaway()
    try:
        s.step(30)
    except morvane1.FloatFault as e:
        text = "".join(traceback.format_exception(e))
        frames = traceback.extract_tb(e.__traceback__)
    assert "morvane1.FloatFault: Floating point overflow" in text and "_errors" not in text
    assert [f.filename for f in frames] == [__file__]
    try:
        s.step(1, pes_out=True)
    except TypeError as e:
        assert [f.filename for f in traceback.extract_tb(e.__traceback__)] == [__file__]
    for cls in (morvane1.FloatFault, morvane1.FileError, morvane1.HistoryError, morvane1.History,
                morvane1.HistoryView, morvane1.Snapshot, morvane1.State):
        assert cls.__module__ == "morvane1", cls
        assert pickle.loads(pickle.dumps(cls)) is cls


def test_public_names_in_qualnames_reprs_and_messages(tmp_path):
    s = morvane1.square()
    for f, qualname in [(morvane1.load, "load"), (morvane1.number_text, "number_text"), (morvane1.State.step, "State.step"),
                        (s.step, "State.step"), (morvane1.State.copy, "State.copy"), (s.__eq__, "State.__eq__")]:
        assert f.__qualname__ == qualname
    with morvane1.History(tmp_path / "h.mrvh", mode="w") as h:
        s.step(1, history=h)
        shown = [repr(s.step), repr(morvane1.State.step), repr(morvane1.load), repr(type(s)), repr(s),
                 repr(type(h._file)), str(type(s).__mro__)]
    for misuse in (lambda: morvane1.State.copy(3), lambda: morvane1.State.kinetic_measure("s"),
                   lambda: morvane1.State.pos.__get__(3), lambda: morvane1.State.step(None, 1),
                   lambda: type(h._file)(1), lambda: s.__deepcopy__()):
        with pytest.raises(TypeError) as caught:
            misuse()
        shown.append(str(caught.value))
    assert "morvane1.State" in shown[1] and "descriptor 'copy' for 'morvane1.State'" in shown[7]
    for text in shown:
        assert "_morvane1" not in text and "PyCapsule" not in text, text

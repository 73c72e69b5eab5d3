"""A library in the interpreter that changes only the SSE control register
(MXCSR: unmasked exceptions, another rounding mode) makes the steps and the
quantities refuse, naming the register, instead of ending the interpreter
with SIGFPE or giving other bits; with the register put back, the same
values as before."""
import os
import subprocess
import sys

CHILD = """
import ctypes, struct, morvane1
from sample_states import lattice, value_bytes
libm = ctypes.CDLL("libm.so.6")
s = lattice()
s.step(1)
quantities = {"State.forces()": lambda: value_bytes(s.forces()).tobytes(),
              "State.pair_distances()": lambda: value_bytes(s.pair_distances()).tobytes(),
              "State.kinetic_measure()": lambda: value_bytes(s.kinetic_measure()).tobytes(),
              "State.centre()": lambda: value_bytes(s.centre()).tobytes(),
              "State.time": lambda: value_bytes(s.time).tobytes()}
before = {name: q() for name, q in quantities.items()}
stepped = s.copy()
stepped.step(2)
saved = ctypes.create_string_buffer(32)  # the fenv_t of x86-64: 28 bytes of x87 state, then MXCSR
libm.fegetenv(saved)
for mxcsr in (0x7f80, 0x1780, 0x0f80):
    changed = ctypes.create_string_buffer(saved.raw[:28] + struct.pack("<I", mxcsr), 32)
    libm.fesetenv(changed)
    lines = []
    try:
        s.step(2)
        lines.append("stepped")
    except RuntimeError as e:
        lines.append("refused " + str(e))
    for name, q in quantities.items():
        try:
            q()
            lines.append("computed " + name)
        except RuntimeError as e:
            lines.append("refused " + str(e))
    libm.fesetenv(saved)
    print("\\n".join(lines))
print("same after" if {name: q() for name, q in quantities.items()} == before else "different after")
s.step(2)
print("same step" if s.to_bytes() == stepped.to_bytes() else "other step")
"""


def test_a_changed_sse_mode_is_refused_naming_the_register():
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True, env=env, timeout=120)
    assert done.returncode == 0, (done.returncode, done.stderr)
    lines = done.stdout.splitlines()
    assert len(lines) == 3 * 6 + 2, lines
    for k, mxcsr in enumerate(("0x7f80", "0x1780", "0x0f80")):
        block = lines[6 * k: 6 * k + 6]
        for line, name in zip(block, ("State.step()", "State.forces()", "State.pair_distances()",
                                      "State.kinetic_measure()", "State.centre()", "State.time")):
            assert line.startswith("refused " + name + ": the SSE control register MXCSR of this thread is " + mxcsr), line
    assert lines[-2:] == ["same after", "same step"]

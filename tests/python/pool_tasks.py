"""Functions run in worker processes by the process-pool tests (importable by
a spawned child, which does not inherit the parent's functions)."""
import numpy as np

import morvane1
from sample_states import LD, lattice


def lattice_after(steps, threads):
    s = lattice()
    s.step(steps, threads=threads)
    return s.to_bytes()


def faulting_step(threads):
    """Two taons at one place: division by zero at the first step."""
    s = morvane1.square()
    present = np.zeros(60, np.uint8)
    present[[0, 2]] = 1
    s.present = present
    s.pos = np.zeros((60, 3), LD)
    s.step_counter = 6
    s.step(5, threads=threads)


def missing_file(path):
    return morvane1.load(path)


def missing_history(path):
    return morvane1.History(path)

"""A scan over the shell parameter B2: for each value, run the easy square for
2000 steps and print the largest distance between two taons at the end.

    PYTHONPATH=build/python python3 examples/scan_b2.py

(Use an interpreter that has numpy, such as Debian's /usr/bin/python3.)

The easy square fills slots 1 to 4, the PE group, whose action on the others
does not involve B2; the scan therefore moves the four taons to slots 21 to 24
(group PES1, whose shell terms use B2, C2 and D2) before running. B2 = 0 shows
how a fault is reported: every step computes the shell terms of B2.
"""
import morvane1

STEPS = 2000
B2_VALUES = ["0", "0.1", "0.2", "0.3", "0.4", "0.45", "0.5", "0.6", "0.7"]


def square_in_pes1():
    """The easy square (dt = 0.001) with its taons in slots 21 to 24."""
    s = morvane1.square()
    pos, vel, present = s.pos.copy(), s.vel.copy(), s.present.copy()
    pos[20:24], vel[20:24], present[20:24] = pos[0:4], vel[0:4], present[0:4]
    present[0:4] = False
    s.pos, s.vel, s.present = pos, vel, present
    return s


def main():
    print(f"{'B2':>6}  largest pair distance after {STEPS} steps")
    for text in B2_VALUES:
        s = square_in_pes1()
        s.B2 = text  # a text gives the extended value nearest to the decimal
        try:
            s.step(STEPS)
            result = morvane1.number_text(s.max_pair_distance())
        except morvane1.FloatFault as fault:
            result = str(fault)  # the fault and its step
        print(f"{text:>6}  {result}")


if __name__ == "__main__":
    main()

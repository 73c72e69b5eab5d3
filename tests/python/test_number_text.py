"""morvane1.number_text is the programs' 15-digit number text (the table of
the core's own tests)."""
import numpy as np
import pytest

import morvane1
from sample_states import LD

INFO = np.finfo(np.longdouble)

CASES = [
    (LD(0), ".", "0"), (LD("-0"), ".", "0"),
    (LD(1), ".", "1"), (LD(-1), ".", "-1"), (LD(100), ".", "100"), (LD("1234.5"), ".", "1234.5"),
    (LD("0.5"), ".", "0.5"), (LD("0.05"), ".", "0.05"), (LD("2.718"), ".", "2.718"), (LD("0.1"), ".", "0.1"),
    (LD(1) / 3, ".", "0.333333333333333"), (LD(2) / 3, ".", "0.666666666666667"), (LD("-12.5"), ",", "-12,5"),
    (LD("0.001"), ".", "0.001"), (LD("0.00125"), ".", "0.00125"), (LD("0.0001"), ".", "0.0001"),
    (LD("0.000123456"), ".", "0.000123456"), (LD("-0.0001"), ",", "-0,0001"), (LD("0.00001"), ".", "1E-5"),
    (LD("0.0000123"), ".", "1.23E-5"), (LD("-1.5e-20"), ",", "-1,5E-20"),
    (LD("123456789012345"), ".", "123456789012345"), (LD("999999999999999"), ".", "999999999999999"),
    (LD("12345678901234.5"), ".", "12345678901234.5"), (LD("1234567890123456"), ".", "1.23456789012346E15"),
    (LD("1e15"), ".", "1E15"), (LD("1e16"), ".", "1E16"), (LD("1e20"), ".", "1E20"), (LD("-2.5e30"), ",", "-2,5E30"),
    (LD("9.99999999999999999"), ".", "10"), (LD("9999999999999999"), ".", "1E16"),
    (LD("0.0000999999999999999999"), ".", "0.0001"), (LD("99999999999999.99"), ".", "100000000000000"),
    (INFO.max, ".", "1.18973149535723E4932"), (-INFO.max, ",", "-1,18973149535723E4932"),
    (INFO.smallest_normal, ".", "3.36210314311209E-4932"),
    (np.nextafter(LD(0), LD(1)), ".", "3.64519953188247E-4951"),
    (LD("inf"), ".", "INF"), (LD("-inf"), ".", "-INF"), (LD("nan"), ".", "NAN"), (-LD("nan"), ".", "NAN"),
]


@pytest.mark.parametrize("value,separator,text", CASES)
def test_number_text(value, separator, text):
    assert morvane1.number_text(value, separator) == text


def test_number_text_of_other_values():
    assert morvane1.number_text(0.1) == "0.1"  # the double nearest 0.1, to 15 digits
    assert morvane1.number_text(7) == "7"
    assert morvane1.number_text("2.7180") == "2.718"
    assert morvane1.number_text(np.float32(1.5), ",") == "1,5"
    assert morvane1.number_text(morvane1.square().pos[0, 2]) == "-0.212"


@pytest.mark.parametrize("args,error", [(("x",), ValueError), ((1, ""), ValueError), ((1, ".."), ValueError),
                                        ((1, "é"), ValueError), (([1, 2],), TypeError), ((1, 5), TypeError)])
def test_number_text_refuses(args, error):
    with pytest.raises(error):
        morvane1.number_text(*args)

"""The checks of the package's arguments: TypeError for the wrong kind,
ValueError for the wrong value."""

import os

import numpy as np

from . import _core


def path_argument(path, what):
    """path as a str: a str, bytes or os.PathLike."""
    if isinstance(path, bytes):
        return os.fsdecode(path)
    if not isinstance(path, (str, os.PathLike)):
        raise TypeError(f"{what} must be a path (str or os.PathLike), not {type(path).__name__}")
    return os.fsdecode(os.fspath(path))


def digits_argument(digits):
    """The three digits (N1, N2, N3) of a state, each 0 to 9."""
    if isinstance(digits, (str, bytes)) or not hasattr(digits, "__len__"):
        raise TypeError(f"a state's digits are three integers (N1, N2, N3), not {digits!r}")
    if len(digits) != 3:
        raise ValueError(f"a state has three digits (N1, N2, N3), not {len(digits)}")
    checked = []
    for d in digits:
        if isinstance(d, (bool, np.bool_)) or not isinstance(d, (int, np.integer)):
            raise TypeError(f"a state's digits are integers, not {d!r}")
        checked.append(int(d))
    checked = tuple(checked)
    if not all(-(2**31) <= d < 2**31 for d in checked):
        raise ValueError(f"a state's digits are 0 to 9, not {checked}")
    _core.state_number(checked)  # the state's own rule: each 0 to 9
    return checked


def flag_argument(value, what):
    """A True or False."""
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{what} must be True or False, not {value!r}")
    return bool(value)

"""The check and the diff, run in the process by regrid2x-check's and
regrid2x-diff's own code."""

import numpy as np

from . import _core
from ._arguments import digits_argument, path_argument


def check(folder, digits):
    """The object that regrid2x-check --json N1 N2 N3 prints when it is run
    in folder, as a dict: the coarse state regridded afresh and compared
    with the fine files regrid2x wrote, bit for bit ("verdict": "identical"
    or "different"), the state's figures and its six files' SHA-256, by the
    check's own code. The process's current folder is left as it is.

    A state that cannot be read raises StateError with the check's
    diagnostic ("regrid2x-check: severe (24): ...") and exit status; a
    missing folder raises FileNotFoundError.
    """
    folder = path_argument(folder, "folder")
    digits = digits_argument(digits)
    return _core.check(folder, digits)


def _tolerance(value, what):
    """A number, as a float: the diff's own code holds it to its rule."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError(f"{what} is a number, not {value!r}")
    return float(value)


def diff(a, b, abs=0, rel=0):
    """The object that regrid2x-diff --json --abs ABS --rel REL A B prints,
    as a dict: the states whose F files are a and b (f123 or f123hr, their
    U and W files beside them) compared field by field, by the diff's own
    code; states of two rungs on the coarser grid, the finer coarsened. A
    point is within the tolerances where |A - B| <= abs or
    |A - B| / max(|A|, |B|) <= rel.

    Paths that are no states' F files raise ValueError; a state that cannot
    be read raises StateError with the diff's diagnostic and exit status.
    """
    a = path_argument(a, "a")
    b = path_argument(b, "b")
    return _core.diff(a, b, _tolerance(abs, "abs"), _tolerance(rel, "rel"))

"""regrid2x in Python: saved states of the slab-flow simulation straight into
xarray and Dask, regridded and written back, with no file between.

A state is the three text files F, U and W that the simulation saves
(f123, u123, w123 for the digits 1 2 3; a blank for a digit 0, as in
'f1 3'), on the coarse grid (512 x 128) or the fine one (1024 x 256, the
names ending in hr). The package runs regrid2x's own code in the process:
the same readers, regrid, writers, check and diff, bit for bit.

The five verbs:

    import xarray as xr, regrid2x
    ds = xr.open_dataset("run1/f123", engine="regrid2x")   # or regrid2x.open_state("run1", (1, 2, 3))
    fine = regrid2x.regrid(ds)                              # the fine state, as regrid2x writes it
    regrid2x.to_state(ds, "run2", (1, 2, 3))                # f123, u123, w123 in run2
    regrid2x.check("run1", (1, 2, 3))                       # what regrid2x-check --json prints
    regrid2x.diff("run1/f123hr", "run2/f123hr")             # what regrid2x-diff --json prints

A Dataset is the one that xarray opens from regrid2x-export's file of the
state, with the scalar coordinates state and state_name of the export's
series; regrid2x.open_series(paths) gives that series of states in any
folders, as xarray opens the export's file of them. (xr.open_mfdataset(
paths, engine="regrid2x", combine="nested", concat_dim="state",
data_vars="minimal", coords="minimal", compat="override") gives the same
fields along state, but coords="minimal" keeps the first state's
state_name for every state and puts the cell bounds along state.) Values
are read only when they are asked for. ds.regrid2x.regrid() and
ds.regrid2x.to_state(...) are the same verbs on a Dataset.

A state that cannot be read or written raises StateError, whose message
is the tool's diagnostic and whose status is its exit status; a missing
file raises FileNotFoundError, and nothing is ever created.
"""

import os

from . import _core
from ._arguments import digits_argument, flag_argument, path_argument
from ._errors import StateError
from ._backend import Regrid2xBackendEntrypoint, open_state_file
from ._restore import coarsen, regrid, to_state
from ._series import open_series
from ._tools import check, diff
from . import _accessor  # noqa: F401  (registers ds.regrid2x)

__version__ = _core.version
__all__ = [
    "StateError",
    "open_state",
    "open_series",
    "regrid",
    "coarsen",
    "to_state",
    "check",
    "diff",
    "Regrid2xBackendEntrypoint",
]


def open_state(folder, digits, fine=False, *, drop_variables=None, grid=None):
    """The state of the digits (N1, N2, N3) in folder as an xarray Dataset.

    Its files are the coarse f123, u123 and w123 (for 1 2 3; a digit 0 is a
    blank in the names), or with fine=True the fine f123hr, u123hr and
    w123hr. The Dataset is the one that xr.open_dataset opens from
    regrid2x-export's file of that state, with the scalar coordinates state
    (N1 N2 N3 as one number) and state_name (the three characters, trailing
    blanks dropped); the same as xr.open_dataset(F_FILE, engine="regrid2x").
    A state of any grid of the family (16 x 4 to 8192 x 2048) opens on its
    grid, the one its F file's first record names, or grid='NXxNZ' gives
    (held to that record: another grid's raises ValueError).

    Opening reads each file's bytes once, for their SHA-256 (three files
    side by side); the numbers are read when values are asked for, without
    the interpreter lock, and one read of a file gives all the variables it
    holds: those not asked for yet wait for their turn (at most four files'
    worth), so that loading TEMP, ALPHA, PRESS and MU reads the F file once.
    A file changed since the opening raises StateError rather than give
    values that its SHA-256 does not describe. A file that can give its
    bytes only once (a FIFO) is read whole at the opening.

    xr.open_dataset(..., chunks=...) gives Dask arrays; a chunk smaller than
    a field costs a read of the whole file for each chunk (a text file
    cannot be read in part), so chunks={} (a field a chunk) is the cheap
    choice.

    A file that cannot be read raises StateError when its values are read,
    with regrid2x's diagnostic and status; a missing file raises
    FileNotFoundError at the opening, and nothing is ever created.
    """
    folder = path_argument(folder, "folder")
    digits = digits_argument(digits)
    fine = flag_argument(fine, "fine")
    name = _core.file_names(digits, fine)[0]
    return open_state_file(
        os.path.join(folder, name), drop_variables=drop_variables, command="regrid2x.open_state", grid=grid
    )

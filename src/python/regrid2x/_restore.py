"""A Dataset's state regridded, or written back as a state's files, by the
code of regrid2x-restart and regrid2x: restart's rules over the Dataset's
arrays, with no file between."""

import os

import numpy as np
import xarray as xr
import xarray.conventions

from . import _core
from ._arguments import digits_argument, flag_argument, path_argument
from ._backend import _StateStore, dataset_of, own_grid

_names = _core.vocabulary

# The packing attributes: a variable that carries one is stored packed.
_packing = ("scale_factor", "add_offset")
_missing_marks = ("_FillValue", "missing_value")


def _stored_as(dtype):
    """What a NetCDF file made of the array would store its numbers as."""
    if dtype.kind == "f" and dtype.itemsize in (4, 8):
        return "float" if dtype.itemsize == 4 else "double"
    if dtype.kind in "iub":
        return "integers"
    return "other"


def _marks(value):
    """The numbers of a _FillValue or missing_value (none for a text)."""
    marks = np.atleast_1d(np.asarray(value))
    if marks.dtype.kind not in "biuf":
        return []
    return [float(m) for m in marks.astype(np.float64).ravel()]


def _variables_of(ds):
    """The describe(name) that hands ds's variables to restart's rules, each
    as ds.to_netcdf would store it: encoded by xarray's own encoder (NaN put
    to the _FillValue, packing, a dtype from the encoding), with no file
    made."""
    if not isinstance(ds, xr.Dataset):
        raise TypeError(f"a state is an xarray Dataset, not {type(ds).__name__}")

    def describe(name):
        if name not in ds.variables:
            return None
        stored = xarray.conventions.encode_cf_variable(ds.variables[name], name=name)
        data = np.asarray(stored.data)
        packed_by = next((attr for attr in _packing if attr in stored.attrs), None)
        marks = [m for attr in _missing_marks if attr in stored.attrs for m in _marks(stored.attrs[attr])]
        return (
            tuple(str(d) for d in stored.dims),
            _stored_as(data.dtype),
            packed_by,
            marks,
            "_FillValue" in stored.attrs,
            data,
        )

    return describe


def _w_extra_argument(w_extra):
    if w_extra is None:
        return None
    if isinstance(w_extra, bool) or not isinstance(w_extra, (int, float, np.integer, np.floating)):
        raise TypeError(f"w_extra is a number, not {w_extra!r}")
    return float(w_extra)


def _is_fine(ds):
    """Whether ds holds a fine state (TEMP2 ...) rather than a coarse one."""
    coarse, fine = _names["file_variables"][0]
    return fine[0] in ds.variables and coarse[0] not in ds.variables


def _digits_of(ds):
    """The state's digits, from its coordinate state or the name of its F
    file; None when it gives neither."""
    state = ds.coords.get(_names["states_dimension"])
    if state is not None and state.ndim == 0 and np.issubdtype(state.dtype, np.integer) and 0 <= int(state) <= 999:
        return tuple(_core.state_of_number(int(state)))
    coarse_f_file = _names["file_attributes"][0][0]
    named = _core.state_of_name(str(ds.attrs.get(coarse_f_file, "")))
    return named[0] if named is not None else None


def regrid(ds, *, digits=None, w_extra=None):
    """The fine state of the coarse state ds, as regrid2x writes it.

    ds is a coarse state's Dataset: opened with engine="regrid2x", read from
    regrid2x-export's file, or edited in xarray. It is first held to
    regrid2x-restart's rules (no missing or fill value, no packing,
    coordinates that are the grid's, W_EXTRA present unless w_extra, as
    restart's --w-extra, gives the value after W), and a Dataset that breaks
    them raises StateError with restart's words and status. The result is
    the fine Dataset, as open_state(..., fine=True) opens the fine files
    that regrid2x writes for the state: its values are those files' values
    read back (the 11-character text's), bit for bit, and its attributes
    name those files and give their text's SHA-256. The digits (N1, N2, N3)
    name the files; they are taken from ds's coordinate state or its
    coarse_f_file attribute when not given.
    """
    digits = digits_argument(digits) if digits is not None else None
    w_extra = _w_extra_argument(w_extra)
    variables = _variables_of(ds)
    if _is_fine(ds):
        raise ValueError("regrid takes a coarse state (TEMP ... W on 512 x 128), and this Dataset holds a fine one")
    if digits is None:
        digits = _digits_of(ds)
    if digits is None:
        raise ValueError(
            "the state's digits are not in the Dataset (no scalar coordinate state, no coarse_f_file): "
            "give regrid(ds, digits=(N1, N2, N3))"
        )
    state = _core.read_dataset(variables, False, w_extra)
    files = _core.regrid_dataset(state)
    names = _core.file_names(digits, True)
    sha256 = [digest for _, digest in files]

    def values(name, n, shape):
        return files[n][0][name]

    return dataset_of(_StateStore(digits, True, names, values, sha256, "regrid2x.regrid"), digits)


def coarsen(ds, *, w_extra, digits=None):
    """The state ds on the grid of half its resolution, as regrid2x-coarsen
    writes it, opened as open_state opens those files.

    ds holds a coarse state (TEMP ... W) or a fine one (TEMP2 ... W2) of any
    grid of the family from 32 x 8 up, which its dimensions give; it is first
    held to regrid2x-restart's rules, as regrid() holds it. Each coarse value
    is the mean of its fine cell's (((a/4 + b/4) + c/4) + d/4) or face's
    (a/2 + b/2) in regrid2x's floating-point mode, and w_extra, as
    regrid2x-coarsen's --w-extra, is the value after W on each line of the
    coarse W file. The result's values, attributes and SHA-256 are those of
    the files regrid2x-coarsen writes, bit for bit, under the coarse names of
    the digits (from ds's coordinate state when not given).
    """
    w_extra = _w_extra_argument(w_extra)
    if w_extra is None:
        raise TypeError("coarsen takes w_extra=VALUE, the value after W on each line of the coarse W file")
    digits = digits_argument(digits) if digits is not None else _digits_of(ds)
    if digits is None:
        raise ValueError(
            "the state's digits are not in the Dataset (no scalar coordinate state, no coarse_f_file): "
            "give coarsen(ds, w_extra=..., digits=(N1, N2, N3))"
        )
    variables = _variables_of(ds)
    fine = _is_fine(ds)
    # The coarse W file's own value after W is no field: it is not coarsened.
    own_extra = None if fine or _names["w_extra_variable"] in ds.variables else 0.0
    state = _core.read_dataset(variables, fine, own_extra, any_grid=True)
    files, grid = _core.coarsen_dataset(state, w_extra)
    names = _core.file_names(digits, False)
    sha256 = [digest for _, digest in files]

    def values(name, n, shape):
        return files[n][0][name]

    store = _StateStore(digits, False, names, values, sha256, "regrid2x.coarsen", "" if grid == own_grid(False) else grid)
    return dataset_of(store, digits)


def to_state(ds, folder, digits, force=False, *, w_extra=None):
    """Writes the state ds as its three files in folder, as regrid2x-restart
    writes them from ds.to_netcdf(...)'s file.

    ds holds a coarse state (TEMP ... W, the files f123, u123, w123 for the
    digits 1 2 3) or a fine one (TEMP2 ... W2, f123hr ...), told by its
    variables, on any grid of the family (16 x 4 to 8192 x 2048), which its
    dimensions give. The bytes, the refusals and the statuses are restart's: the
    Dataset held to its rules (w_extra as its --w-extra), the three files
    written whole or not at all, and an existing file replaced only with
    force=True; a refusal raises StateError with restart's message and
    status (5 a file that exists, 3 a file that cannot be written, 4 a
    Dataset that cannot be used). Returns the three paths.
    """
    folder = path_argument(folder, "folder")
    digits = digits_argument(digits)
    force = flag_argument(force, "force")
    w_extra = _w_extra_argument(w_extra)
    variables = _variables_of(ds)
    fine = _is_fine(ds)
    if fine and w_extra is not None:
        raise ValueError("w_extra= is for the coarse W file: a fine state has no value after W")
    paths = tuple(os.path.join(folder, name) for name in _core.file_names(digits, fine))
    _core.refuse_paths(paths, force)
    state = _core.read_dataset(variables, fine, w_extra, any_grid=True)
    _core.write_dataset(state, paths, force)
    return paths

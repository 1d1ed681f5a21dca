"""A Dataset's state regridded, or written back as a state's files, by the
code of regrid2x-restart and regrid2x, with no file between."""

import os

import netCDF4
import numpy as np
import xarray as xr
from xarray.backends import NetCDF4DataStore
from xarray.backends.api import _validate_attrs, _validate_dataset_names, dump_to_store
from xarray.backends.common import ArrayWriter

from . import _core
from ._arguments import digits_argument, flag_argument, path_argument
from ._backend import _StateStore, dataset_of, netcdf_lock

_names = _core.vocabulary


def _netcdf_image(ds):
    """The file that ds.to_netcdf(path) writes, by xarray's own encoding,
    made in memory: netCDF-3 (64-bit offsets), which holds a state's
    variables as netCDF-4 does and is made without HDF5, or netCDF-4 for a
    Dataset that netCDF-3 cannot hold (64-bit integers, unsigned types)."""
    if not isinstance(ds, xr.Dataset):
        raise TypeError(f"a state is an xarray Dataset, not {type(ds).__name__}")
    _validate_dataset_names(ds)
    _validate_attrs(ds, invalid_netcdf=False)
    try:
        return _image_in(ds, "NETCDF3_64BIT")
    except (ValueError, TypeError):
        return _image_in(ds, "NETCDF4")


def _image_in(ds, format):
    with netcdf_lock:
        nc = netCDF4.Dataset("dataset.nc", mode="w", format=format, memory=1 << 20)
    try:
        writer = ArrayWriter()
        store = NetCDF4DataStore(nc, lock=netcdf_lock)
        dump_to_store(ds, store, writer, unlimited_dims=ds.encoding.get("unlimited_dims"))
        writer.sync()
    finally:
        with netcdf_lock:
            image = nc.close()
    return bytes(image)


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
    image = _netcdf_image(ds)
    if _is_fine(ds):
        raise ValueError("regrid takes a coarse state (TEMP ... W on 512 x 128), and this Dataset holds a fine one")
    if digits is None:
        digits = _digits_of(ds)
    if digits is None:
        raise ValueError(
            "the state's digits are not in the Dataset (no scalar coordinate state, no coarse_f_file): "
            "give regrid(ds, digits=(N1, N2, N3))"
        )
    with netcdf_lock:
        state = _core.read_dataset(image, False, w_extra)
    files = _core.regrid_dataset(state)
    names = _core.file_names(digits, True)
    sha256 = [digest for _, digest in files]

    def values(name, n, shape):
        return files[n][0][name]

    return dataset_of(_StateStore(digits, True, names, values, sha256, "regrid2x.regrid"), digits)


def to_state(ds, folder, digits, force=False, *, w_extra=None):
    """Writes the state ds as its three files in folder, as regrid2x-restart
    writes them from ds.to_netcdf(...)'s file.

    ds holds a coarse state (TEMP ... W, the files f123, u123, w123 for the
    digits 1 2 3) or a fine one (TEMP2 ... W2, f123hr ...), told by its
    variables. The bytes, the refusals and the statuses are restart's: the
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
    image = _netcdf_image(ds)
    fine = _is_fine(ds)
    if fine and w_extra is not None:
        raise ValueError("w_extra= is for the coarse W file: a fine state has no value after W")
    paths = tuple(os.path.join(folder, name) for name in _core.file_names(digits, fine))
    _core.refuse_paths(paths, force)
    with netcdf_lock:
        state = _core.read_dataset(image, fine, w_extra)
    _core.write_dataset(state, paths, force)
    return paths

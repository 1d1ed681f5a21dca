"""A series of states, as regrid2x-export writes it of them."""

import os

import numpy as np
import xarray as xr

from . import _core
from ._arguments import path_argument
from ._backend import _Layout, grid_of_state, netcdf_lock, own_grid, state_paths

_names = _core.vocabulary


def open_series(paths, *, parallel=False, chunks=None, grid=None):
    """regrid2x-export's series of the states whose F files are paths, in
    their order and in any folders: as xarray opens the export's file of
    those states (variables, coordinates, attributes and values, bit for
    bit; history and source say the package).

    It is xr.open_mfdataset over the states with engine="regrid2x", each
    state's values read when asked for (by Dask, chunks={} a field a chunk
    unless chunks says otherwise; parallel=True opens the states with Dask
    too). The per-state names and SHA-256 of the files are variables along
    state, as the export gives them, and the coordinate folder along state
    gives each state's folder as given (the same digits in two folders are
    two states). The states lie on one grid of the family, each found by
    the grid rule (grid='NXxNZ' for them all); states of two raise
    ValueError naming both.
    """
    if isinstance(paths, (str, bytes)) or not hasattr(paths, "__iter__"):
        raise TypeError(f"paths are the states' F files, a list of paths, not {paths!r}")
    paths = [path_argument(p, "a state's F file") for p in paths]
    if not paths:
        raise ValueError("a series holds one state or more")
    named = [state_paths(p) for p in paths]
    fine = named[0][1]
    if any(f != fine for _, f, _ in named):
        raise ValueError("a series holds states of one grid: these are coarse and fine")
    # Each state's grid by the grid rule (grid=: for them all), one for all.
    cells = [grid_of_state(files[0], fine, grid) for _, _, files in named]
    for path, c in zip(paths, cells):
        if c != cells[0]:
            raise ValueError(
                f"a series holds states of one grid: {path!r} is of {c or own_grid(fine)} and "
                f"{paths[0]!r} of {cells[0] or own_grid(fine)}"
            )
    with netcdf_lock:
        texts = dict(
            _core.series_attributes([d for d, _, _ in named], fine, "regrid2x.open_series", paths[0], cells[0])
        )
    layout = _Layout.of(fine, cells[0])
    bounds = [n for n, v in layout.variables.items() if n not in layout.file_of and v[0] and n not in v[0]]
    files = _names["file_attributes"][3:] if fine else _names["file_attributes"][:3]
    per_state = [name for pair in files for name in pair]

    def one_state(ds):
        # The bounds kept out of the concatenation, each file's name and
        # SHA-256 made a variable to concatenate.
        ds = ds.set_coords(bounds)
        for name in per_state:
            # As xarray decodes the export's text variable: its _Encoding
            # among the encoding.
            attrs = dict(texts.get(name, ()))
            encoding = {k: attrs.pop(k) for k in list(attrs) if k.startswith("_")}
            ds[name] = xr.Variable((), np.array(ds.attrs.pop(name), dtype=object), attrs, encoding)
        for name in layout.file_of:
            if name in ds:
                ds[name].attrs.pop(_names["source_file_attribute"], None)
        return ds

    kwargs = {} if chunks is None else {"chunks": chunks}
    if grid is not None:
        kwargs["grid"] = grid
    series = xr.open_mfdataset(
        paths,
        engine="regrid2x",
        combine="nested",
        concat_dim=_names["states_dimension"],
        data_vars="minimal",
        coords=[_names["state_names_variable"]],
        compat="override",
        preprocess=one_state,
        parallel=parallel,
        **kwargs,
    )
    series = series.reset_coords(bounds)
    # Each state's folder as given, so that the same digits in two folders
    # stay two states a reader can tell apart.
    folders = [os.path.dirname(p) or os.curdir for p in paths]
    series = series.assign_coords(
        {
            _names["folders_variable"]: (
                _names["states_dimension"],
                np.array(folders, dtype=object),
                {"long_name": _names["folder_long_name"]},
            )
        }
    )
    series.attrs = {k: v for k, v in series.attrs.items() if k not in per_state}
    series.attrs.update(dict(texts[""]))
    return series

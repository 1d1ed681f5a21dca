"""The xarray backend: a saved state's text files opened as the Dataset of
regrid2x-export's file of that state, its values read only when asked for."""

import collections
import os
import stat
import threading

import netCDF4
import numpy as np
import xarray as xr
from xarray.backends import BackendArray, BackendEntrypoint, NetCDF4DataStore
from xarray.backends.common import AbstractDataStore
from xarray.backends.netCDF4_ import NETCDF4_PYTHON_LOCK
from xarray.core import indexing

from . import _core
from ._arguments import path_argument
from ._errors import StateError

_names = _core.vocabulary

# libnetcdf and HDF5 serve one thread at a time: every call of the package
# into them holds the lock that xarray's own netCDF4 backend holds.
netcdf_lock = NETCDF4_PYTHON_LOCK


def state_paths(path):
    """The digits, the grid and the paths of the F, U and W files of the state
    whose F file is at path: its U and W files lie beside it, named by the
    naming rule."""
    path = path_argument(path, "the state's F file")
    folder, name = os.path.split(path)
    named = _core.state_of_name(name)
    if named is None:
        raise ValueError(
            f"{path!r} is no state's F file: its name is f and three characters "
            "(a digit, or a blank for 0), with hr after them on the fine grid (f123, 'f1 3', f123hr)"
        )
    digits, fine = named
    names = _core.file_names(digits, fine)
    return digits, fine, tuple(os.path.join(folder, n) for n in names)


class _WaitingValues:
    """The variables of the last few reads that were not asked for yet.

    A read of a state file gives all its variables at once (the F file's
    TEMP, ALPHA, PRESS and MU): the one asked for is handed on, and the others
    wait here until they are asked for, so that loading the four reads the F
    file once.  Each is handed on once and then forgotten; the waiting of at
    most four files is kept, the oldest going first.
    """

    limit = 4

    def __init__(self):
        # Reentrant: a file let go while the store is changed forgets itself.
        self._lock = threading.RLock()
        self._reads = collections.OrderedDict()

    def take(self, file, name):
        with self._lock:
            waiting = self._reads.get(file)
            if waiting is None or name not in waiting:
                return None
            values = waiting.pop(name)
            if not waiting:
                del self._reads[file]
            return values

    def keep(self, file, values):
        let_go = []
        with self._lock:
            self._reads.pop(file, None)
            if values:
                self._reads[file] = values
                while len(self._reads) > self.limit:
                    let_go.append(self._reads.popitem(last=False))
        del let_go  # outside the lock

    def forget(self, file):
        with self._lock:
            self._reads.pop(file, None)


_waiting = _WaitingValues()


class _StateFile:
    """One file of an opened state, read when one of its variables is asked
    for. Each read hashes the bytes it reads: the values handed on are those
    of the bytes whose SHA-256 the Dataset gives, or the read raises."""

    def __init__(self, path, n, fine, sha256, grid=""):
        self.path, self.n, self.fine, self.sha256, self.grid = path, n, fine, sha256, grid
        self._lock = threading.Lock()

    def values(self, name):
        with self._lock:
            values = _waiting.take(self, name)
            if values is not None:
                return values
            arrays, sha256 = _core.read_file(self.path, self.n, self.fine, True, self.grid)
            if sha256 != self.sha256:
                raise StateError(
                    f"regrid2x: {self.path} changed since its state was opened (its bytes are no longer those "
                    "whose SHA-256 the Dataset gives); open the state again",
                    4,
                )
            values = arrays.pop(name)
            _waiting.keep(self, arrays)
            return values

    def __del__(self):
        _waiting.forget(self)

    # Sent to a worker of a dask.distributed cluster: the file, without the
    # lock of this process's threads.
    def __getstate__(self):
        return (self.path, self.n, self.fine, self.sha256, self.grid)

    def __setstate__(self, state):
        self.path, self.n, self.fine, self.sha256, self.grid = state
        self._lock = threading.Lock()


class _FieldArray(BackendArray):
    """A field variable of a state file, read when its values are asked for."""

    def __init__(self, file, name, shape):
        self.file, self.name = file, name
        self.shape = shape
        self.dtype = np.dtype("float64")

    def __getitem__(self, key):
        return indexing.explicit_indexing_adapter(key, self.shape, indexing.IndexingSupport.BASIC, self._get)

    def _get(self, key):
        values = self.file.values(self.name)
        part = values[key]
        # A part keeps the whole field alive unless it is copied out.
        return part if part.size == values.size else part.copy()


class _Layout:
    """The variables of regrid2x-export's file of a state on one grid, as
    xarray's store of the file gives them before decoding: the coordinates'
    and bounds' values, and each field variable's dimensions, attributes and
    encoding. Made once a grid, from the export's own file of a state made
    in memory."""

    _made = {}
    _lock = threading.Lock()

    @classmethod
    def of(cls, fine, grid=""):
        with cls._lock:
            if (fine, grid) not in cls._made:
                cls._made[(fine, grid)] = cls(fine, grid)
            return cls._made[(fine, grid)]

    def __init__(self, fine, grid=""):
        with netcdf_lock:
            image = _core.export_image((0, 0, 1), fine, ("0" * 64,) * 3, "regrid2x", "f", grid)
            nc = netCDF4.Dataset("state.nc", mode="r", memory=image)
        try:
            store = NetCDF4DataStore(nc, lock=netcdf_lock)
            variables, self.attrs = AbstractDataStore.load(store)
            self.encoding = store.get_encoding()
            self.file_of = {}
            for n, (coarse_names, fine_names) in enumerate(_names["file_variables"]):
                for name in fine_names if fine else coarse_names:
                    self.file_of[name] = n
            self.variables = {}
            for name, v in variables.items():
                values = None if name in self.file_of else np.asarray(v.values)
                self.variables[name] = (v.dims, v.shape, values, dict(v.attrs), dict(v.encoding))
        finally:
            with netcdf_lock:
                nc.close()


class _StateStore(AbstractDataStore):
    """The variables and attributes of regrid2x-export's file of a state: the
    grid's layout with the state's own attributes (made by the export's own
    code, from its definitions), its field variables' values given by
    field_data(name, n, shape) for the variable name of the state file n."""

    def __init__(self, digits, fine, sources, field_data, sha256, command, grid=""):
        layout = _Layout.of(fine, grid)
        with netcdf_lock:
            texts = dict(_core.export_attributes(digits, fine, sha256, command, sources[0], grid))
        self._encoding = layout.encoding
        self._attrs = dict(layout.attrs, **dict(texts[""]))
        self._variables = {}
        for name, (dims, shape, values, attrs, encoding) in layout.variables.items():
            n = layout.file_of.get(name)
            encoding = dict(encoding, source=sources[n or 0])
            if n is not None:
                data = field_data(name, n, shape)
                encoding["preferred_chunks"] = dict(zip(dims, shape))
            else:
                data = values
            attrs = dict(attrs, **dict(texts.get(name, ())))
            self._variables[name] = xr.Variable(dims, data, attrs, encoding)

    def load(self):
        return self._variables, self._attrs

    def get_encoding(self):
        return self._encoding


def _regular_files(paths):
    """Whether every path names a regular file (links followed); a missing
    one raises FileNotFoundError."""
    regular = True
    for path in paths:
        regular = stat.S_ISREG(os.stat(path).st_mode) and regular
    return regular


def _read_store(digits, fine, paths, command, grid=""):
    """The store of the state files at paths, every value read now, the
    SHA-256 of the bytes read: for files that give their bytes once (a
    FIFO, a device), as regrid2x reads them."""
    read = [_core.read_file(p, n, fine, True, grid) for n, p in enumerate(paths)]

    def values(name, n, shape):
        return read[n][0][name]

    return _StateStore(digits, fine, paths, values, [sha256 for _, sha256 in read], command, grid)


def _opened_store(digits, fine, paths, command, grid=""):
    """The store of the state files at paths: their values read when asked
    for, from the files whose SHA-256 the attributes give."""
    if not _regular_files(paths):
        return _read_store(digits, fine, paths, command, grid)
    # The files' SHA-256 are taken while the layout is made.
    under_way = _core.PrintsUnderWay(paths, fine)
    _Layout.of(fine, grid)
    sha256 = under_way.result()
    files = [_StateFile(p, n, fine, sha256[n], grid) for n, p in enumerate(paths)]

    def lazy(name, n, shape):
        return indexing.LazilyIndexedArray(_FieldArray(files[n], name, shape))

    return _StateStore(digits, fine, paths, lazy, sha256, command, grid)


def dataset_of(store, digits, drop_variables=None, decoders=None):
    """The Dataset of a store, decoded as xarray decodes the export's file
    (with its decoding keywords decoders), with the scalar coordinates state
    and state_name."""
    ds = xr.backends.store.StoreBackendEntrypoint().open_dataset(
        store, drop_variables=drop_variables, **(decoders or {})
    )
    return _with_state_coordinates(ds, digits)


def _with_state_coordinates(ds, digits):
    number = _core.state_number(digits)
    name = _core.state_characters(digits)
    return ds.assign_coords(
        {
            _names["states_dimension"]: xr.Variable((), np.int32(number), {"long_name": _names["state_long_name"]}),
            _names["state_names_variable"]: xr.Variable(
                (), np.array(name, dtype=object), {"long_name": _names["state_name_long_name"]}
            ),
        }
    )


def grid_argument(grid):
    """grid= as a text for the extension: "" for none."""
    if grid is None:
        return ""
    if not isinstance(grid, str):
        raise TypeError(f"grid= names a grid of the family as 'NXxNZ' ('512x128'), not {grid!r}")
    return grid


def own_grid(fine):
    """regrid2x's own grid of the names, "512x128" or "1024x256"."""
    return _names["own_grids"][1 if fine else 0]


def grid_of_state(f_path, fine, grid=None):
    """The grid of the state's files, by the grid rule ("" for regrid2x's
    own of the names): grid= where given, held to the F file's first
    record, else the member that record names."""
    taken = _core.grid_of_state(f_path, fine, grid_argument(grid))
    return "" if taken == own_grid(fine) else taken


def open_state_file(path, *, drop_variables=None, decoders=None, command="regrid2x.open_dataset", grid=None):
    """The Dataset of the state whose F file is at path (see open_state),
    decoded with xarray's decoding keywords decoders, on the grid the grid
    rule takes (grid=: as --grid)."""
    digits, fine, paths = state_paths(path)
    cells = grid_of_state(paths[0], fine, grid)
    ds = dataset_of(_opened_store(digits, fine, paths, command, cells), digits, drop_variables, decoders)
    _opened.remember(path, ds.attrs)
    return ds


class _OpenedPrints(threading.local):
    """The SHA-256 of the three files of the state this thread opened last,
    for the Dask token of xr.open_dataset(..., chunks=...).

    xarray names a Dataset's Dask arrays by a token of the path it was given
    and that file's modification time alone, right after the engine opened
    it, in the same thread: two opens of a state whose U or W file was
    replaced between them would get one name, and Dask would take the values
    of one for the other. The modification time that xarray asks for is
    therefore given together with the three files' SHA-256 that the open has
    just taken, when it is asked for the path this thread opened last.
    """

    opened = None

    def remember(self, path, attrs):
        self.opened = (path, tuple(attrs.get(sha256) for _, sha256 in _names["file_attributes"]))

    def token_beside(self, mtime, filename_or_obj):
        opened, self.opened = self.opened, None
        if opened is None:
            return mtime
        try:
            same = os.fsdecode(os.fspath(filename_or_obj)) == os.fsdecode(os.fspath(opened[0]))
        except TypeError:
            same = False
        return (mtime, opened[1]) if same else mtime


_opened = _OpenedPrints()


def _tokened_mtime(mtime_of):
    def mtime(filename_or_obj):
        return _opened.token_beside(mtime_of(filename_or_obj), filename_or_obj)

    mtime.regrid2x_tokened = True
    return mtime


# Where xarray takes the modification time for its token (the versions of
# Debian's python3-xarray), the three files' SHA-256 go with it.
if hasattr(xr.backends.api, "_get_mtime") and not getattr(xr.backends.api._get_mtime, "regrid2x_tokened", False):
    xr.backends.api._get_mtime = _tokened_mtime(xr.backends.api._get_mtime)


class Regrid2xBackendEntrypoint(BackendEntrypoint):
    """xarray's engine "regrid2x": a saved state's F file (f123, 'f1 3' or
    f123hr; its U and W files beside it) opened as regrid2x-export's file of
    that state, with the scalar coordinates state and state_name.

    Opening reads the three files' bytes once, for the SHA-256 that the
    export's attributes give; their numbers are read when values are asked
    for. Each read of a file gives all its variables (the F file's TEMP,
    ALPHA, PRESS and MU): loading them reads the file once. With chunks=,
    a chunk smaller than a field still costs a read of its whole file (text
    cannot be read in part), once for every chunk: ask for whole fields
    (chunks={}, one chunk a field) unless a field is too large to hold.
    """

    description = "Open a regrid2x state's F, U and W text files in xarray"
    open_dataset_parameters = (
        "filename_or_obj",
        "drop_variables",
        "mask_and_scale",
        "decode_times",
        "concat_characters",
        "decode_coords",
        "decode_cf",
        "use_cftime",
        "decode_timedelta",
        "grid",
    )

    def open_dataset(
        self,
        filename_or_obj,
        *,
        drop_variables=None,
        mask_and_scale=None,
        decode_times=None,
        concat_characters=None,
        decode_coords=None,
        decode_cf=None,
        use_cftime=None,
        decode_timedelta=None,
        grid=None,
    ):
        """The Dataset of the state whose F file is filename_or_obj (a str,
        bytes or os.PathLike; its U and W files beside it), as xarray opens
        regrid2x-export's file of that state (see regrid2x.open_state).

        xarray's decoding keywords (mask_and_scale, decode_times,
        concat_characters, decode_coords, decode_cf, use_cftime,
        decode_timedelta) are taken and handed to xarray's decoding, where
        each is a no-op: a state holds no fill value, packing, time,
        timedelta, character array or coordinates attribute to decode, so the
        Dataset is the same whatever they say. drop_variables are never read.
        A state of any grid of the family opens on its grid, which its F
        file's first record names, or grid='NXxNZ' gives. A missing file raises
        FileNotFoundError here; a file that cannot be read raises StateError
        when its values are read (loaded, computed or plotted), with
        regrid2x's diagnostic and status.
        """
        decoders = {
            "mask_and_scale": mask_and_scale,
            "decode_times": decode_times,
            "concat_characters": concat_characters,
            "decode_coords": decode_coords,
            "decode_cf": decode_cf,
            "use_cftime": use_cftime,
            "decode_timedelta": decode_timedelta,
        }
        return open_state_file(
            filename_or_obj,
            drop_variables=drop_variables,
            decoders={k: v for k, v in decoders.items() if v is not None},
            grid=grid,
        )

    def guess_can_open(self, filename_or_obj):
        """Whether filename_or_obj names a state's F file by its name alone
        (f, three characters each a digit 1-9 or a blank, trailing blanks
        dropped, then nothing or hr), as xarray asks each engine when none
        is given. Nothing is opened."""
        try:
            path = path_argument(filename_or_obj, "")
        except TypeError:
            return False
        return _core.state_of_name(os.path.basename(path)) is not None

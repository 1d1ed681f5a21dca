"""A saved state straight into xarray: the export's Dataset, lazily."""

import os
import shutil
import subprocess
import sys
import threading

import dask
import numpy as np
import pytest
import xarray as xr
import xarray.testing as xt

import regrid2x
from regrid2x import _backend, _core
from conftest import copy_state, exported, make_state, run, tool, without_provenance


def with_state_coordinates_dropped(ds):
    return without_provenance(ds.drop_vars(["state", "state_name"]))


@pytest.mark.parametrize(
    "f_file, export, number, name",
    [("f123", "coarse.nc", 123, "123"), ("f1 3", "blank.nc", 103, "1 3"), ("f123hr", "fine.nc", 123, "123")],
)
def test_a_state_opens_as_the_exports_file_of_it(run1, f_file, export, number, name):
    ds = xr.open_dataset(run1 / f_file, engine="regrid2x").load()
    xt.assert_identical(with_state_coordinates_dropped(ds), without_provenance(exported(run1 / export)))
    # The scalar coordinates of the export's series.
    series = exported(run1 / "series.nc")
    picked = series.sel(state=number)
    for coordinate in ("state", "state_name"):
        assert coordinate in ds.coords
        assert ds[coordinate].attrs == series[coordinate].attrs
        assert ds[coordinate].dtype == series[coordinate].dtype
    assert int(ds.state) == number and ds.state_name.item() == name
    if f_file != "f123hr":
        assert ds.state_name.item() == picked.state_name.item()
    assert ds.attrs["source"].startswith("regrid2x.open_dataset (regrid2x) ")


@pytest.fixture(scope="module")
def ladder(tmp_path_factory):
    """The sample state coarsened down the ladder to 16 x 4, each rung in a
    folder named by its rows (z64 ... z4), and 32 x 8 refined to 64 x 16;
    each with the export's file of it, s.nc (sf.nc of the fine one)."""
    top = tmp_path_factory.mktemp("ladder")
    make_state(top, (1, 2, 3))
    above = top
    for cells_z in (64, 32, 16, 8, 4):
        down = top / f"z{cells_z}"
        down.mkdir()
        run(tool("regrid2x-coarsen"), "--w-extra", 0, 1, 2, 3, down, cwd=above)
        run(tool("regrid2x-export"), "s.nc", 1, 2, 3, cwd=down)
        above = down
    run(tool("regrid2x-refine"), 1, 2, 3, cwd=top / "z8")
    run(tool("regrid2x-export"), "--fine", "sf.nc", 1, 2, 3, cwd=top / "z8")
    return top


@pytest.mark.parametrize(
    "rung, f_file, export", [(f"z{z}", "f123", "s.nc") for z in (64, 32, 16, 8, 4)] + [("z8", "f123hr", "sf.nc")]
)
def test_a_state_of_every_rung_opens_as_the_exports_file_of_it(ladder, rung, f_file, export):
    folder = ladder / rung
    ds = xr.open_dataset(folder / f_file, engine="regrid2x").load()
    xt.assert_identical(with_state_coordinates_dropped(ds), without_provenance(exported(folder / export)))
    # grid= names the grid found, or is refused as the tools refuse it.
    grid = exported(folder / export).attrs["title"].split("(")[1].split(")")[0].replace(" ", "")
    asked = regrid2x.open_state(folder, (1, 2, 3), fine=f_file.endswith("hr"), grid=grid).load()
    xt.assert_identical(asked, ds.assign_attrs(source=asked.attrs["source"], history=asked.attrs["history"]))
    with pytest.raises(ValueError, match=r"give grid='NXxNZ' with the grid of the state's files"):
        xr.open_dataset(folder / f_file, engine="regrid2x", grid="8192x2048")
    with pytest.raises(ValueError, match="is no grid of the family"):
        xr.open_dataset(folder / f_file, engine="regrid2x", grid="500x125")


def test_a_series_holds_states_of_one_rung(ladder, tmp_path):
    for letter in "fuw":
        shutil.copy(ladder / "z16" / f"{letter}123", tmp_path / f"{letter}124")
    series = regrid2x.open_series([ladder / "z16" / "f123", tmp_path / "f124"]).load()
    assert series.TEMP.shape == (2, 16, 64)
    with pytest.raises(ValueError, match="a series holds states of one grid: .* is of 32x8 and .* of 64x16"):
        regrid2x.open_series([ladder / "z16" / "f123", ladder / "z8" / "f123"])


def test_the_engine_is_found_by_its_name_and_open_state_opens_the_same(run1):
    assert "regrid2x" in xr.backends.list_engines()
    assert _backend.Regrid2xBackendEntrypoint().guess_can_open(str(run1 / "f1 3"))
    assert not _backend.Regrid2xBackendEntrypoint().guess_can_open(str(run1 / "coarse.nc"))
    by_engine = xr.open_dataset(run1 / "f123hr", engine="regrid2x").load()
    by_name = regrid2x.open_state(run1, (1, 2, 3), fine=True).load()
    xt.assert_identical(without_provenance(by_engine), without_provenance(by_name))


class Reads:
    """The reads of state files that the backend makes, counted."""

    def __init__(self, monkeypatch):
        self.paths = []
        read = _core.read_file

        def counted(path, n, fine, fingerprint=False, grid=""):
            self.paths.append(os.path.basename(path))
            return read(path, n, fine, fingerprint, grid)

        monkeypatch.setattr(_core, "read_file", counted)


def test_nothing_is_read_until_asked_and_each_file_once_for_its_variables(run1, monkeypatch):
    reads = Reads(monkeypatch)
    ds = xr.open_dataset(run1 / "f123", engine="regrid2x")
    assert reads.paths == []
    ds.load()
    assert sorted(reads.paths) == ["f123", "u123", "w123"]
    # The values asked for one by one: TEMP, ALPHA, PRESS and MU from one read.
    reads.paths.clear()
    ds = xr.open_dataset(run1 / "f123", engine="regrid2x")
    for name in ("TEMP", "ALPHA", "PRESS", "MU"):
        ds[name].values
    assert reads.paths == ["f123"]
    # With Dask, in one computation, and nothing kept after it.
    reads.paths.clear()
    ds = xr.open_dataset(run1 / "f123", engine="regrid2x", chunks={})
    with dask.config.set(scheduler="threads", num_workers=4):
        ds.load()
    assert sorted(reads.paths) == ["f123", "u123", "w123"]
    assert not _backend._waiting._reads


def test_dropped_variables_are_not_read_and_chunks_split_the_fields(run1, monkeypatch):
    reads = Reads(monkeypatch)
    ds = xr.open_dataset(run1 / "f123", engine="regrid2x", drop_variables=["U"]).load()
    assert "U" not in ds and sorted(reads.paths) == ["f123", "w123"]
    whole = xr.open_dataset(run1 / "f123", engine="regrid2x").load()
    chunked = xr.open_dataset(run1 / "f123", engine="regrid2x", chunks={"X": 200, "Z": 64})
    assert chunked.TEMP.chunks == ((64, 64), (200, 200, 112))
    xt.assert_identical(chunked.load(), whole)


@pytest.fixture(scope="module")
def runs(tmp_path_factory):
    """Three states in two run folders, and the export's series of them."""
    top = tmp_path_factory.mktemp("runs")
    make_state(top / "a", (1, 2, 3))
    make_state(top / "a", (1, 0, 0))
    make_state(top / "b", (0, 0, 7))
    paths = [top / "a" / "f123", top / "b" / "f  7", top / "a" / "f1"]
    series = top / "series.nc"
    # The export's series of the three, their files linked into one folder.
    (top / "all").mkdir()
    for path in paths:
        for letter in "fuw":
            name = letter + path.name[1:]
            os.symlink(path.parent / name, top / "all" / name)
    from conftest import run, tool

    run(tool("regrid2x-export"), series, 1, 2, 3, 0, 0, 7, 1, 0, 0, cwd=top / "all")
    return paths, exported(series)


def test_open_mfdataset_gives_the_series_fields_and_open_series_the_series(runs):
    paths, series = runs
    combined = xr.open_mfdataset(
        paths,
        engine="regrid2x",
        combine="nested",
        concat_dim="state",
        data_vars="minimal",
        coords="minimal",
        compat="override",
    ).load()
    for name in ("TEMP", "ALPHA", "PRESS", "MU", "U", "W", "W_EXTRA"):
        assert combined[name].dims == series[name].dims
        np.testing.assert_array_equal(combined[name].values, series[name].values)
    np.testing.assert_array_equal(combined.state.values, series.state.values)
    # open_series adds each state's folder as given, which the export's file
    # does not hold.
    opened = regrid2x.open_series(paths).load()
    assert list(opened.folder.values) == [os.path.dirname(str(p)) for p in paths]
    xt.assert_identical(without_provenance(opened.drop_vars("folder")), without_provenance(series))


def test_a_reduction_over_the_series_is_numpys_on_threads_and_on_a_cluster(runs):
    paths, series = runs
    expected = series.TEMP.values.mean(axis=0)
    opened = regrid2x.open_series(paths, parallel=True)
    with dask.config.set(scheduler="threads", num_workers=4):
        np.testing.assert_array_equal(opened.TEMP.mean("state").values, expected)
    from distributed import Client, LocalCluster

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with Client(cluster):
            opened = regrid2x.open_series(paths, parallel=True)
            np.testing.assert_array_equal(opened.TEMP.mean("state").compute().values, expected)


def test_a_file_is_read_without_the_interpreter_lock(run1, tmp_path):
    # A FIFO's reader waits for a writer: only a read that lets go of the
    # lock lets this thread open the FIFO and write the file into it.
    fifo = tmp_path / "f123"
    os.mkfifo(fifo)
    got = {}
    reader = threading.Thread(target=lambda: got.update(values=_core.read_file(str(fifo), 0, False)[0]))
    reader.start()
    with open(fifo, "wb") as writer:
        writer.write((run1 / "f123").read_bytes())
    reader.join(timeout=60)
    assert not reader.is_alive()
    whole = xr.open_dataset(run1 / "f123", engine="regrid2x").load()
    np.testing.assert_array_equal(got["values"]["TEMP"], whole.TEMP.values)


@pytest.mark.parametrize(
    "keywords",
    [
        {"mask_and_scale": False},
        {"decode_times": False},
        {"concat_characters": False},
        {"decode_coords": False},
        {"decode_cf": False},
        {"use_cftime": True},
        {"decode_timedelta": False},
    ],
    ids=lambda k: next(iter(k)),
)
def test_xarrays_decoding_keywords_are_taken_and_change_nothing(run1, keywords):
    plain = xr.open_dataset(run1 / "f123", engine="regrid2x")
    xr.testing.assert_identical(xr.open_dataset(run1 / "f123", engine="regrid2x", **keywords), plain)


def test_the_same_digits_in_two_folders_are_two_states_of_a_series(run1, tmp_path):
    other = copy_state(run1, tmp_path / "other")
    series = regrid2x.open_series([run1 / "f123", other / "f123"])
    assert list(series.state.values) == [123, 123]
    assert list(series.folder.values) == [str(run1), str(other)]
    np.testing.assert_array_equal(series.TEMP.isel(state=0).values, series.TEMP.isel(state=1).values)


def test_messages_name_pythons_keywords_and_the_verbs_take_them(run1, tmp_path):
    ds = xr.open_dataset(run1 / "f123", engine="regrid2x").load()
    regrid2x.to_state(ds, tmp_path, (1, 2, 3))
    cases = [
        (lambda: regrid2x.to_state(ds, tmp_path, (1, 2, 3)), "give force=True to replace it"),
        (lambda: regrid2x.to_state(ds.drop_vars("W_EXTRA"), tmp_path / "x", (1, 2, 3)), "give w_extra=VALUE"),
        (lambda: regrid2x.to_state(xr.open_dataset(run1 / "series.nc"), tmp_path, (4, 5, 6)), ".sel(state=N)"),
        (
            lambda: regrid2x.to_state(xr.open_dataset(run1 / "series.nc").isel(state=[1]), tmp_path, (4, 5, 6)),
            "select it with .sel(state=103)",
        ),
        (lambda: regrid2x.to_state(ds.regrid2x.regrid(), tmp_path, (7, 7, 7), w_extra=1.0), "w_extra= is for"),
    ]
    for call, words in cases:
        with pytest.raises((regrid2x.StateError, ValueError)) as raised:
            call()
        assert words in str(raised.value) and "--" not in str(raised.value), str(raised.value)
    # The accessor's verbs take the functions' keywords.
    regrid2x.to_state(ds, tmp_path, (1, 2, 3), force=True, w_extra=None)
    ds.regrid2x.to_state(tmp_path, (1, 2, 3), force=True, w_extra=None)
    xr.testing.assert_identical(ds.regrid2x.regrid(digits=(1, 2, 3)), regrid2x.regrid(ds, digits=(1, 2, 3)))
    for documented in (regrid2x.Regrid2xBackendEntrypoint.open_dataset, regrid2x.Regrid2xBackendEntrypoint.guess_can_open):
        assert documented.__doc__ and len(documented.__doc__) > 80



# A mean along state over the states in the folder given, on four threads
# and on a cluster of two workers: each peak (VmHWM, the high-water mark of
# the process's own memory, which ru_maxrss is not after an exec: it keeps
# the forked parent's) above the resident memory after the imports, or at a
# worker's start.
_MEAN_OF_A_SERIES = """
import glob, sys
import dask, regrid2x
from distributed import Client, LocalCluster


def status(key):
    with open("/proc/self/status") as lines:
        return next(int(line.split()[1]) for line in lines if line.startswith(key)) * 1024


paths = sorted(glob.glob(sys.argv[1] + "/f???"))
after_imports = status("VmRSS:")
with dask.config.set(scheduler="threads", num_workers=4):
    regrid2x.open_series(paths, parallel=True).TEMP.mean("state").compute()
print(status("VmHWM:") - after_imports)
with LocalCluster(n_workers=2, threads_per_worker=2, processes=True, dashboard_address=None) as cluster:
    with Client(cluster) as client:
        started = client.run(status, "VmRSS:")
        regrid2x.open_series(paths, parallel=True).TEMP.mean("state").compute()
        peaks = client.run(status, "VmHWM:")
        print(max(peaks[w] - started[w] for w in peaks))
"""


def test_a_mean_over_a_hundred_states_holds_a_few_states_at_once(tmp_path):
    # A hundred states of other values (makestate's of their digits), 3.1
    # MiB of values each: the mean holds a few states' bytes and values at
    # once, never the series, in an interpreter of its own.
    folder = tmp_path / "hundred"
    for digits in [(a, b, c) for a in range(1, 6) for b in range(1, 6) for c in range(1, 5)]:
        make_state(folder, digits)
    measured = subprocess.run(
        [sys.executable, "-c", _MEAN_OF_A_SERIES, str(folder)], capture_output=True, text=True, check=True
    )
    on_threads, on_a_worker = (int(line) for line in measured.stdout.split())
    assert on_threads < 150 * 2**20, f"{on_threads / 2**20:.0f} MiB above the imports on threads"
    assert on_a_worker < 150 * 2**20, f"{on_a_worker / 2**20:.0f} MiB above a worker's start"


def test_the_series_attributes_take_no_room_for_the_states_values():
    # The attributes of a series of a hundred states are made from the
    # definitions of its file alone: never a file with room for every
    # state's values in memory (3.2 MiB a coarse state), measured in an
    # interpreter of its own above its resident memory after the imports.
    script = (
        "import regrid2x\n"
        "from regrid2x import _core\n"
        "def status(key):\n"
        "    return next(int(l.split()[1]) for l in open('/proc/self/status') if l.startswith(key)) * 1024\n"
        "resident = status('VmRSS:')\n"
        "digits = [(a, b, c) for a in range(1, 6) for b in range(1, 6) for c in range(1, 5)]\n"
        "_core.series_attributes(digits, False, 'regrid2x.open_series', 'f111')\n"
        "print(status('VmHWM:') - resident)\n"
    )
    grown = int(subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True).stdout)
    assert grown < 32 * 2**20, f"{grown / 2**20:.0f} MiB for the attributes of a hundred states"


@pytest.mark.parametrize("rung, fine", [("z64", False), ("z16", False), ("z8", False), ("z8", True)])
def test_coarsen_gives_the_files_regrid2x_coarsen_writes(ladder, tmp_path, rung, fine):
    # The state (and the fine one of 32 x 8's refine) coarsened in xarray,
    # against regrid2x-coarsen's files opened: values, attributes and
    # SHA-256, bit for bit.
    folder = ladder / rung
    options = ["--fine"] if fine else []
    run(tool("regrid2x-coarsen"), *options, "--w-extra", 0.5, 1, 2, 3, tmp_path, cwd=folder)
    opened = regrid2x.open_state(folder, (1, 2, 3), fine=fine)
    got = opened.regrid2x.coarsen(w_extra=0.5)
    written = regrid2x.open_state(tmp_path, (1, 2, 3)).load()
    xt.assert_identical(without_provenance(got), without_provenance(written))
    assert got.attrs["source"].startswith("regrid2x.coarsen (regrid2x) ")


def test_coarsen_refuses_the_bottom_and_wants_w_extra(ladder):
    with pytest.raises(ValueError, match="grid 16x4 is the bottom of the family"):
        regrid2x.coarsen(regrid2x.open_state(ladder / "z4", (1, 2, 3)), w_extra=0)
    with pytest.raises(TypeError, match="w_extra"):
        regrid2x.coarsen(regrid2x.open_state(ladder / "z8", (1, 2, 3)))

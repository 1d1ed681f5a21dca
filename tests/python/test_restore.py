"""A Dataset regridded and written back: regrid2x's and restart's own
values, bytes, refusals and statuses."""

import filecmp
import os
import signal

import numpy as np
import pytest
import xarray as xr
import xarray.testing as xt

import regrid2x
from conftest import copy_state, run, tool, without_provenance


def edited(ds):
    """ds with a box of TEMP changed, as a user edits a state in xarray."""
    ds = ds.copy(deep=True)
    ds["TEMP"][40:60, 100:140] = ds.TEMP[40:60, 100:140] * 1.5 + 1e-310
    return ds


def test_the_regrid_is_the_fine_files_regrid2x_writes_read_back(run1):
    coarse = xr.open_dataset(run1 / "f123", engine="regrid2x")
    fine = regrid2x.regrid(coarse)
    written = xr.open_dataset(run1 / "f123hr", engine="regrid2x").load()
    xt.assert_identical(without_provenance(fine), without_provenance(written))
    assert fine.attrs["history"] == "regrid2x.regrid f123hr 1 2 3"
    xt.assert_identical(coarse.regrid2x.regrid(), fine)


def as_float(ds):
    """ds stored as float, its variables' dimensions turned round, and a
    missing_value that no point holds: the values a file of it gives."""
    ds = edited(ds).transpose("X", "X_U", ...)
    for name in ("TEMP", "ALPHA", "PRESS", "MU", "U", "W"):
        ds[name].encoding["dtype"] = "float32"
    ds.W.attrs["missing_value"] = -1e30
    return ds


@pytest.mark.parametrize("edit", [edited, as_float])
def test_an_edited_dataset_is_written_and_regridded_as_the_tools_do(run1, tmp_path, edit):
    ds = edit(xr.open_dataset(run1 / "f123", engine="regrid2x").load())
    # restart's files of the Dataset saved with to_netcdf, and regrid2x's
    # fine files of them.
    ds.to_netcdf(tmp_path / "edited.nc")
    (tmp_path / "restart").mkdir()
    run(tool("regrid2x-restart"), tmp_path / "edited.nc", 1, 2, 3, cwd=tmp_path / "restart")
    run(tool("regrid2x"), cwd=tmp_path / "restart", stdin="1\n2\n3\n")
    (tmp_path / "package").mkdir()
    paths = regrid2x.to_state(ds, tmp_path / "package", (1, 2, 3))
    for name in ("f123", "u123", "w123"):
        assert filecmp.cmp(tmp_path / "package" / name, tmp_path / "restart" / name, shallow=False)
    assert [p.split("/")[-1] for p in paths] == ["f123", "u123", "w123"]
    fine = regrid2x.regrid(ds)
    written = xr.open_dataset(tmp_path / "restart" / "f123hr", engine="regrid2x").load()
    xt.assert_identical(without_provenance(fine), without_provenance(written))


def test_a_fine_dataset_is_written_as_the_fine_files(run1, tmp_path):
    ds = xr.open_dataset(run1 / "f123hr", engine="regrid2x")
    ds.regrid2x.to_state(tmp_path, (1, 2, 3))
    for name in ("f123hr", "u123hr", "w123hr"):
        assert filecmp.cmp(tmp_path / name, run1 / name, shallow=False)
    with pytest.raises(ValueError, match="coarse state"):
        regrid2x.regrid(ds)


def test_an_existing_file_is_replaced_only_with_force(run1, tmp_path):
    copy_state(run1, tmp_path)
    before = (tmp_path / "f123").read_bytes()
    ds = edited(xr.open_dataset(run1 / "f123", engine="regrid2x"))
    with pytest.raises(regrid2x.StateError) as raised:
        regrid2x.to_state(ds, tmp_path, (1, 2, 3))
    said = run(tool("regrid2x-restart"), run1 / "coarse.nc", 1, 2, 3, cwd=tmp_path, check=False)
    assert raised.value.status == said.returncode == 5
    assert str(raised.value) == f"regrid2x-restart: {tmp_path}/f123 exists: give force=True to replace it; nothing was written"
    assert (tmp_path / "f123").read_bytes() == before
    regrid2x.to_state(ds, tmp_path, (1, 2, 3), force=True)
    assert (tmp_path / "f123").read_bytes() != before


def shifted(ds):
    return ds.assign_coords(X=ds.X + 0.5)


def with_a_hole(ds):
    # A missing point, saved as the variable's fill value.
    ds = ds.copy(deep=True)
    ds["U"][3, 4] = np.nan
    ds.U.encoding["_FillValue"] = -999.0
    return ds


def packed(ds):
    ds = ds.copy()
    ds.TEMP.encoding.update(dtype="int16", scale_factor=1e-4, add_offset=0.0, _FillValue=-32768)
    return ds


def without_w_extra(ds):
    return ds.drop_vars("W_EXTRA")


def never_written(ds):
    # No _FillValue: a point holding the type's default fill value is one
    # that a file of the Dataset never wrote.
    ds = ds.copy(deep=True)
    ds["MU"][5, 6] = 9.969209968386869e36
    ds.MU.encoding["_FillValue"] = None
    return ds


def as_integers(ds):
    ds = ds.copy()
    ds.PRESS.encoding["dtype"] = "int32"
    return ds


def a_missing_value(ds):
    ds = ds.copy(deep=True)
    ds.ALPHA.attrs["missing_value"] = float(ds.ALPHA[7, 8])
    return ds


@pytest.mark.parametrize(
    "spoil", [shifted, with_a_hole, packed, without_w_extra, never_written, as_integers, a_missing_value]
)
@pytest.mark.parametrize("verb", ["regrid", "to_state"])
def test_a_dataset_that_restart_refuses_is_refused_in_its_words(run1, tmp_path, spoil, verb):
    ds = spoil(xr.open_dataset(run1 / "f123", engine="regrid2x").load())
    ds.to_netcdf(tmp_path / "spoilt.nc")
    said = run(tool("regrid2x-restart"), tmp_path / "spoilt.nc", 1, 2, 3, cwd=tmp_path, check=False)
    with pytest.raises(regrid2x.StateError) as raised:
        if verb == "regrid":
            regrid2x.regrid(ds)
        else:
            regrid2x.to_state(ds, tmp_path, (1, 2, 3))
    assert raised.value.status == said.returncode == 4
    # restart's words, its options named by Python's keywords.
    restart_said = (
        said.stderr.splitlines()[0]
        .replace(str(tmp_path / "spoilt.nc"), "the Dataset")
        .replace("give --w-extra VALUE", "give w_extra=VALUE")
    )
    assert str(raised.value).splitlines()[0] == restart_said
    assert sorted(p.name for p in tmp_path.iterdir()) == ["spoilt.nc"]


def test_w_extra_stands_for_the_missing_variable(run1, tmp_path):
    ds = without_w_extra(xr.open_dataset(run1 / "f123", engine="regrid2x"))
    regrid2x.to_state(ds, tmp_path, (1, 2, 3), w_extra=0.0)
    back = xr.open_dataset(tmp_path / "f123", engine="regrid2x").load()
    np.testing.assert_array_equal(back.TEMP.values, ds.TEMP.values)
    assert (back.W_EXTRA.values == 0).all()


def test_a_forked_child_regrids_on_workers_of_its_own(run1):
    # The workers of the parent are not in a child forked from it.
    ds = xr.open_dataset(run1 / "f123", engine="regrid2x").load()
    expected = regrid2x.regrid(ds)
    child = os.fork()
    if child == 0:
        signal.alarm(120)  # a child waiting for workers that are not there ends
        same = False
        try:
            same = regrid2x.regrid(ds).identical(expected)
        finally:
            os._exit(0 if same else 1)
    _, status = os.waitpid(child, 0)
    assert os.waitstatus_to_exitcode(status) == 0


def test_a_dataset_of_every_rung_is_written_as_restart_writes_it(tmp_path):
    # The sample state coarsened down the ladder to 16 x 4, and 32 x 8
    # refined up: each state's export opened in xarray and written by
    # to_state gives regrid2x-restart's bytes of the same file, on its grid.
    run(tool("regrid2x-makestate"), 1, 2, 3, cwd=tmp_path)
    rungs = [tmp_path]
    for cells_z in (64, 32, 16, 8, 4):
        down = tmp_path / f"z{cells_z}"
        down.mkdir()
        run(tool("regrid2x-coarsen"), "--w-extra", 0, 1, 2, 3, down, cwd=rungs[-1])
        rungs.append(down)
    run(tool("regrid2x-refine"), 1, 2, 3, cwd=tmp_path / "z8")
    cases = [(folder, False) for folder in rungs[1:]] + [(tmp_path / "z8", True)]
    for folder, fine in cases:
        suffix = "hr" if fine else ""
        options = ["--fine"] if fine else []
        run(tool("regrid2x-export"), *options, "s.nc", 1, 2, 3, cwd=folder)
        (folder / "restarted").mkdir(exist_ok=True)
        (folder / "written").mkdir(exist_ok=True)
        run(tool("regrid2x-restart"), *options, "../s.nc", 1, 2, 3, cwd=folder / "restarted")
        with xr.open_dataset(folder / "s.nc") as ds:
            regrid2x.to_state(ds, folder / "written", (1, 2, 3))
        for letter in "fuw":
            name = f"{letter}123{suffix}"
            assert filecmp.cmp(folder / "restarted" / name, folder / "written" / name, shallow=False), (folder, name)

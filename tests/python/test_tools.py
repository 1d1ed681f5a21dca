"""The check and the diff in the process: the objects their --json prints."""

import json
import os
import shutil

import pytest
import xarray as xr

import regrid2x
from conftest import copy_state, make_state, run, tool


def cli_json(*command, cwd):
    return json.loads(run(*command, cwd=cwd, check=False).stdout)


def test_the_check_is_the_checks_json(run1, tmp_path):
    assert regrid2x.check(run1, (1, 2, 3)) == cli_json(tool("regrid2x-check"), "--json", 1, 2, 3, cwd=run1)
    # A fine file changed: the same object, which says where.
    copy_state(run1, tmp_path, suffix="")
    copy_state(run1, tmp_path, suffix="hr")
    text = bytearray((tmp_path / "u123hr").read_bytes())
    text[200] = ord("9") if text[200] != ord("9") else ord("8")
    (tmp_path / "u123hr").write_bytes(bytes(text))
    here = os.getcwd()
    got = regrid2x.check(tmp_path, (1, 2, 3))
    assert os.getcwd() == here
    assert got["verdict"] == "different"
    assert got == cli_json(tool("regrid2x-check"), "--json", 1, 2, 3, cwd=tmp_path)


def test_the_checks_failures_are_its_own(state, tmp_path):
    with pytest.raises(FileNotFoundError):
        regrid2x.check(tmp_path / "none", (1, 2, 3))
    with pytest.raises(FileNotFoundError):
        regrid2x.check(state, (4, 5, 6))
    f = state / "f123"
    f.write_bytes(f.read_bytes()[:1000])
    said = run(tool("regrid2x-check"), 1, 2, 3, cwd=state, check=False)
    with pytest.raises(regrid2x.StateError) as raised:
        regrid2x.check(state, (1, 2, 3))
    assert raised.value.status == said.returncode == 24
    assert str(raised.value) == said.stderr.rstrip("\n")


def test_the_diff_is_the_diffs_json(run1, tmp_path):
    copy_state(run1, tmp_path, suffix="hr")
    text = bytearray((tmp_path / "f123hr").read_bytes())
    text[100] = ord("9") if text[100] != ord("9") else ord("8")
    (tmp_path / "f123hr").write_bytes(bytes(text))
    for tolerances, options in (({}, []), ({"abs": 1e-3, "rel": 0.25}, ["--abs", "0.001", "--rel", "0.25"])):
        got = regrid2x.diff(run1 / "f123hr", tmp_path / "f123hr", **tolerances)
        cli = cli_json(tool("regrid2x-diff"), "--json", *options, run1 / "f123hr", tmp_path / "f123hr", cwd=tmp_path)
        assert got == cli
    with pytest.raises(FileNotFoundError):
        regrid2x.diff(run1 / "f123", tmp_path / "f123")


def test_the_check_and_the_diff_of_other_rungs_are_the_clis_objects(tmp_path):
    # A 512 x 128 state, its coarsening to 256 x 64 and that one refined
    # back up: the check of the refine names its grid, and the diff of two
    # rungs compares on the coarser grid, as the tools' own objects say.
    make_state(tmp_path, (1, 2, 3))
    (tmp_path / "half").mkdir()
    run(tool("regrid2x-coarsen"), "--w-extra", 0, 1, 2, 3, "half", cwd=tmp_path)
    run(tool("regrid2x-refine"), 1, 2, 3, cwd=tmp_path / "half")
    checked = regrid2x.check(tmp_path / "half", (1, 2, 3))
    assert checked["grid"] == "256x64" and checked["verdict"] == "identical"
    assert checked == cli_json(tool("regrid2x-check"), "--json", 1, 2, 3, cwd=tmp_path / "half")
    got = regrid2x.diff(tmp_path / "half/f123", tmp_path / "f123")
    assert got["coarsened"] == [{"state": "b", "from": "512x128", "to": "256x64"}]
    assert got == cli_json(tool("regrid2x-diff"), "--json", tmp_path / "half/f123", tmp_path / "f123", cwd=tmp_path)


def test_every_tool_and_function_takes_and_refuses_the_same_names(tmp_path):
    # The states f123, f12 (1 2 0) and 'f1 3' coarse, and f123hr and
    # 'f12 hr' fine, in a folder; each name alone (run there) and with the
    # folder in front.
    folder = tmp_path / "run"
    make_state(folder, (1, 2, 3), fine=True)
    make_state(folder, (1, 2, 0), fine=True)
    make_state(folder, (1, 0, 3))
    taken = ["f123", "f12", "f1 3", "f123hr", "f12 hr"]
    refused = ["fxyz", "F123", "f0", "f12 ", "f1234", "f123h"]
    for name in refused:
        shutil.copy(folder / "f123", folder / name)
    for name in taken + refused:
        for given in (name, str(folder / name)):
            expected = name in taken
            cli = run(tool("regrid2x-diff"), given, given, cwd=folder, check=False)
            assert (cli.returncode != 2) == expected, (given, cli.stderr)
            assert regrid2x.Regrid2xBackendEntrypoint().guess_can_open(given) == expected, given
            for call in (
                lambda: xr.open_dataset(folder / given, engine="regrid2x"),
                lambda: regrid2x.diff(folder / given, folder / given),
                lambda: regrid2x.open_series([folder / given]),
            ):
                if expected:
                    call()
                else:
                    with pytest.raises(ValueError):
                        call()

"""The check and the diff in the process: the objects their --json prints."""

import json
import os

import pytest

import regrid2x
from conftest import copy_state, run, tool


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

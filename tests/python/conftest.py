"""The Python package's tests: states made by the project's tools, and
the tools' own outputs that the package must equal."""

import os
import shutil
import subprocess
from pathlib import Path

import pytest
import xarray as xr

BUILD = Path(os.environ["REGRID2X_BUILD_DIR"])


def tool(name):
    return str(BUILD / name)


def run(*command, cwd, stdin=None, check=True):
    """A tool run in cwd: its completed process."""
    return subprocess.run(
        [str(c) for c in command], cwd=cwd, input=stdin, capture_output=True, text=True, check=check
    )


def make_state(folder, digits, fine=False):
    """The coarse state of the digits in folder (makestate), and with fine
    its fine files too (regrid2x)."""
    folder.mkdir(parents=True, exist_ok=True)
    run(tool("regrid2x-makestate"), *digits, cwd=folder)
    if fine:
        run(tool("regrid2x"), cwd=folder, stdin="".join(f"{d}\n" for d in digits))
    return folder


def without_provenance(ds):
    """ds without the attributes that say what made the file."""
    ds = ds.copy()
    for name in ("history", "source"):
        ds.attrs.pop(name, None)
    return ds


@pytest.fixture(scope="session")
def run1(tmp_path_factory):
    """A folder with the coarse and fine states 1 2 3 and the coarse state
    1 0 3 (the files 'f1 3' ...), and the export's files of them."""
    folder = tmp_path_factory.mktemp("run1")
    make_state(folder, (1, 2, 3), fine=True)
    make_state(folder, (1, 0, 3))
    run(tool("regrid2x-export"), "coarse.nc", 1, 2, 3, cwd=folder)
    run(tool("regrid2x-export"), "--fine", "fine.nc", 1, 2, 3, cwd=folder)
    run(tool("regrid2x-export"), "blank.nc", 1, 0, 3, cwd=folder)
    run(tool("regrid2x-export"), "series.nc", 1, 2, 3, 1, 0, 3, cwd=folder)
    return folder


@pytest.fixture
def state(tmp_path):
    """A fresh copy of the coarse state 1 2 3 to spoil, in a folder of its own."""
    folder = make_state(tmp_path / "state", (1, 2, 3))
    return folder


def exported(path):
    """The export's file as xarray opens it, loaded."""
    with xr.open_dataset(path) as ds:
        return ds.load()


def copy_state(source, target, digits=(1, 2, 3), suffix=""):
    target.mkdir(parents=True, exist_ok=True)
    name = "".join(" " if d == 0 else str(d) for d in digits)
    for letter in "fuw":
        shutil.copy(source / f"{letter}{name}{suffix}".rstrip(), target)
    return target

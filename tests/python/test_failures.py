"""States that cannot be read: regrid2x's own words and statuses, as
Python's exceptions, and never a file created, a hang or a partial
Dataset."""

import os
import shutil
import subprocess
import sys
import tempfile
import threading

import numpy as np
import pytest
import xarray as xr

import regrid2x
from conftest import run, tool


def cut_short(folder):
    f = folder / "f123"
    f.write_bytes(f.read_bytes()[: f.stat().st_size // 2])


def letter_in_a_number(folder):
    u = folder / "u123"
    text = bytearray(u.read_bytes())
    at = text.index(b"E", 1000)
    text[at - 1 : at] = b"x"
    u.write_bytes(bytes(text))


def longer(folder):
    with open(folder / "w123", "ab") as w:
        w.write(b" 1.0 2.0 3.0 4.0\n" * 10)


@pytest.mark.parametrize(
    "spoil, status",
    [(cut_short, 24), (letter_in_a_number, (59, 64)), (longer, None)],
    ids=["cut short", "a letter in a number", "a longer file"],
)
def test_a_state_that_cannot_be_read_says_what_regrid2x_says(state, spoil, status):
    spoil(state)
    said = run(tool("regrid2x"), cwd=state, stdin="1\n2\n3\n", check=False)
    ds = xr.open_dataset(state / "f123", engine="regrid2x")
    if status is None:
        assert said.returncode == 0
        ds.load()
        return
    with pytest.raises(regrid2x.StateError) as raised:
        ds.load()
    assert raised.value.status == said.returncode
    assert raised.value.status in (status if isinstance(status, tuple) else (status,))
    assert str(raised.value) == said.stderr.rstrip("\n")


def test_a_missing_file_is_file_not_found_and_nothing_is_created(state):
    os.remove(state / "u123")
    before = sorted(os.listdir(state))
    with pytest.raises(FileNotFoundError) as raised:
        xr.open_dataset(state / "f123", engine="regrid2x")
    assert raised.value.filename == str(state / "u123")
    with pytest.raises(FileNotFoundError):
        regrid2x.open_state(state, (1, 2, 4))
    assert sorted(os.listdir(state)) == before


def test_a_file_that_changed_since_the_opening_is_refused(state):
    ds = xr.open_dataset(state / "f123", engine="regrid2x")
    text = (state / "f123").read_bytes()
    (state / "f123").write_bytes(text.replace(b"E-0", b"E-1", 1))
    with pytest.raises(regrid2x.StateError, match="changed since its state was opened"):
        ds.TEMP.values


def test_a_fifo_is_read_once_as_regrid2x_reads_it(state):
    # Its writer gives the bytes once: the state is read whole when opened.
    text = (state / "f123").read_bytes()
    os.remove(state / "f123")
    os.mkfifo(state / "f123")
    writer = threading.Thread(target=lambda: open(state / "f123", "wb").write(text))
    writer.start()
    ds = xr.open_dataset(state / "f123", engine="regrid2x")
    writer.join(timeout=60)
    assert not writer.is_alive()
    ds.load()
    assert np.isfinite(ds.TEMP.values).all()


UNREADABLE = """
import os, sys, regrid2x
try:
    regrid2x.open_state(os.path.dirname(sys.argv[1]), (1, 2, 3))
except regrid2x.StateError as e:
    print(e.status)
    print(e)
"""


def test_an_unreadable_file_has_regrid2xs_status(run1):
    folder = tempfile.mkdtemp(prefix="regrid2x-unreadable-")
    try:
        os.chmod(folder, 0o755)
        for name in ("f123", "u123", "w123"):
            shutil.copy(run1 / name, folder)
            os.chmod(os.path.join(folder, name), 0o644)
        os.chmod(os.path.join(folder, "w123"), 0)
        # The package, where the user without root can read it too.
        package = os.path.join(folder, "lib", "regrid2x")
        shutil.copytree(os.path.dirname(regrid2x.__file__), package, ignore=shutil.ignore_patterns("__pycache__"))
        for top, folders, names in os.walk(os.path.join(folder, "lib")):
            for name in folders + names:
                os.chmod(os.path.join(top, name), 0o755)
        os.chmod(os.path.join(folder, "lib"), 0o755)
        command = [sys.executable, "-c", UNREADABLE, os.path.join(folder, "f123")]
        if os.geteuid() == 0:
            if not shutil.which("setpriv"):
                pytest.skip("no setpriv to drop root with")
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        env = dict(os.environ, HOME=folder, PYTHONPATH=os.path.join(folder, "lib"))
        said = subprocess.run(command, capture_output=True, text=True, env=env, cwd=folder)
        assert said.stdout.split("\n", 1)[0] == "9", said.stderr
        message = said.stdout.split("\n", 1)[1]
        assert message.startswith("regrid2x: severe (9): permission to access file denied, unit 1, file ")
        assert message.rstrip().endswith(os.path.join(folder, "w123"))
    finally:
        shutil.rmtree(folder)


MEMORY = """
import resource, sys, regrid2x, xarray as xr
ds = xr.open_dataset(sys.argv[1], engine="regrid2x").load()
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
with open("/proc/self/statm") as statm:
    size = int(statm.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (size + (24 << 20), hard))
try:
    regrid2x.regrid(ds)
except regrid2x.StateError as e:
    print(e.status)
    print(e)
"""


def test_memory_that_cannot_be_had_is_status_41(run1):
    said = subprocess.run([sys.executable, "-c", MEMORY, str(run1 / "f123")], capture_output=True, text=True)
    assert said.stdout.split("\n")[:2] == ["41", "regrid2x: severe (41): insufficient virtual memory"], said.stderr


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda run1: regrid2x.open_state(run1, (1, 2)), ValueError),
        (lambda run1: regrid2x.open_state(run1, (1, 2, 10)), ValueError),
        (lambda run1: regrid2x.open_state(run1, "123"), TypeError),
        (lambda run1: regrid2x.open_state(3, (1, 2, 3)), TypeError),
        (lambda run1: regrid2x.open_state(run1, (1, 2, 3), fine="yes"), TypeError),
        (lambda run1: xr.open_dataset(run1 / "g123", engine="regrid2x"), ValueError),
        (lambda run1: regrid2x.regrid("f123"), TypeError),
        (lambda run1: regrid2x.diff(run1 / "f123", run1 / "f123", abs=-1), ValueError),
        (lambda run1: regrid2x.diff(run1 / "f123", run1 / "f123", rel="0.1"), TypeError),
        (lambda run1: regrid2x.diff(run1 / "f123", run1 / "f123hr"), ValueError),
        (lambda run1: regrid2x.open_series(run1 / "f123"), TypeError),
    ],
)
def test_wrong_arguments_are_type_or_value_errors(run1, call, error):
    with pytest.raises(error):
        call(run1)

"""States that cannot be read: regrid2x's own words and statuses, as
Python's exceptions, and never a file created, a hang or a partial
Dataset."""

import hashlib
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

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
    with pytest.raises(regrid2x.StateError, match="changed since its state was opened") as raised:
        ds.TEMP.values
    assert raised.value.status == 4 and str(state / "f123") in str(raised.value)


def test_a_load_gives_the_values_of_the_bytes_its_sha256_names_while_a_file_is_rewritten(state, tmp_path):
    # Two versions of u123 of one size, and a writer that rewrites the file
    # in place from one to the other, as regrid2x rewrites a fine file.
    u = state / "u123"
    first = u.read_bytes()
    second = first.replace(b"E-0", b"E-1")
    assert len(second) == len(first) and second != first
    versions = {}
    for n, text in enumerate((first, second)):
        folder = tmp_path / f"version{n}"
        folder.mkdir()
        for letter in "fw":
            shutil.copy(state / f"{letter}123", folder)
        (folder / "u123").write_bytes(text)
        with xr.open_dataset(folder / "f123", engine="regrid2x") as ds:
            versions[hashlib.sha256(text).hexdigest()] = ds.U.values
    stop = threading.Event()

    def rewrite():
        n = 0
        with open(u, "r+b") as f:
            while not stop.is_set():
                f.seek(0)
                f.write(second if n % 2 == 0 else first)
                f.flush()
                n += 1

    writer = threading.Thread(target=rewrite)
    writer.start()
    try:
        for _ in range(30):
            try:
                with xr.open_dataset(u.parent / "f123", engine="regrid2x") as ds:
                    values = ds.U.values
                    sha256 = ds.attrs["coarse_u_sha256"]
            except regrid2x.StateError as e:
                assert e.status == 4 and str(u) in str(e)
                continue
            if sha256 in versions:
                np.testing.assert_array_equal(values, versions[sha256])
                continue
            # The opening read the file while the writer was half way: its
            # SHA-256 is of bytes of both versions, and so are the values
            # handed on, each point's text one version's or the other's
            # (the two differ in one character of a number at most).
            a, b = versions.values()
            assert np.all((values == a) | (values == b)), "values of no bytes the writer wrote"
    finally:
        stop.set()
        writer.join()


def test_dask_names_a_state_by_its_three_files(state):
    # Only u123 replaced between two opens: other values, another name.
    old = xr.open_dataset(state / "f123", engine="regrid2x", chunks={}).persist()
    text = (state / "u123").read_bytes()
    replaced = state / "u123.new"
    replaced.write_bytes(text.replace(b"E-0", b"E-1"))
    mtime = (state / "f123").stat().st_mtime_ns
    os.replace(replaced, state / "u123")
    os.utime(state / "f123", ns=(mtime, mtime))
    new = xr.open_dataset(state / "f123", engine="regrid2x", chunks={})
    assert new.U.data.name != old.U.data.name
    assert float(abs(new.U - old.U).max()) > 0
    np.testing.assert_array_equal(new.TEMP.values, old.TEMP.values)
    # The same files opened twice keep one name, as Dask's cache needs.
    again = xr.open_dataset(state / "f123", engine="regrid2x", chunks={})
    assert again.U.data.name == new.U.data.name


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
        (lambda run1: regrid2x.diff(run1 / "f123", run1 / "f123", rel=float("nan")), ValueError),
        (lambda run1: regrid2x.check(run1, (1, 2, 2**40)), ValueError),
        (lambda run1: regrid2x.diff(run1 / "f123", run1 / "f123", rel="0.1"), TypeError),
        (lambda run1: regrid2x.diff(run1 / "f123", run1 / "x123hr"), ValueError),
        (lambda run1: regrid2x.open_series(run1 / "f123"), TypeError),
    ],
)
def test_wrong_arguments_are_type_or_value_errors(run1, call, error):
    with pytest.raises(error):
        call(run1)


def test_a_folder_whose_name_is_no_utf8_works_as_in_the_tools(tmp_path):
    # Named as os names it: bytes, or a str whose surrogate escapes stand
    # for the bytes that are no UTF-8.
    folder = os.fsencode(tmp_path) + b"/caf\xe9"
    os.mkdir(folder)
    run(tool("regrid2x-makestate"), 1, 2, 3, cwd=folder)
    run(tool("regrid2x"), cwd=folder, stdin="1\n2\n3\n")
    named = os.fsdecode(folder)
    plain = xr.open_dataset(os.path.join(named, "f123"), engine="regrid2x").load()
    from_bytes = xr.open_dataset(folder + b"/f123", engine="regrid2x").load()
    xr.testing.assert_identical(plain, from_bytes)
    assert plain.attrs["coarse_f_file"] == "f123"
    assert regrid2x.check(named, (1, 2, 3))["verdict"] == "identical"
    assert regrid2x.check(folder, (1, 2, 3))["verdict"] == "identical"
    assert regrid2x.diff(folder + b"/f123hr", os.path.join(named, "f123hr"))["verdict"] == "identical"
    target = folder + b"/copy\xff"
    os.mkdir(target)
    regrid2x.to_state(plain, target, (1, 2, 3))
    assert (open(target + b"/w123", "rb").read() != b"") and os.path.exists(target + b"/f123")
    with pytest.raises(FileNotFoundError) as raised:
        xr.open_dataset(os.path.join(named, "f124"), engine="regrid2x")
    assert raised.value.filename == os.path.join(named, "f124")
    with pytest.raises(regrid2x.StateError) as cut:
        with open(folder + b"/u123", "r+b") as u:
            u.truncate(1000)
        xr.open_dataset(folder + b"/f123", engine="regrid2x").load()
    assert cut.value.status == 24 and named in str(cut.value)


def test_a_thread_that_cannot_start_under_a_memory_limit_is_memory(state):
    # Room for the interpreter, not for the open's three threads' stacks.
    script = f"""
import resource, sys, xarray as xr, regrid2x
size = int(next(l for l in open("/proc/self/status") if l.startswith("VmSize")).split()[1]) * 1024
resource.setrlimit(resource.RLIMIT_AS, (size + (4 << 20), resource.RLIM_INFINITY))
try:
    xr.open_dataset({str(state / "f123")!r}, engine="regrid2x").load()
except MemoryError:
    sys.exit(41)
except regrid2x.StateError as e:
    sys.exit(e.status)
"""
    ended = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert ended.returncode == 41, ended.stderr


def _interrupted(script, folder, sig=signal.SIGINT, waiting=None, bound=30):
    """The child running script in folder, sent sig every tenth of a second
    once it says it began and waiting(pid) says it waits where the test
    means, until it says it was interrupted or ends (within bound seconds,
    or it is killed): what it said after it began, and how it ended."""
    child = subprocess.Popen([sys.executable, "-c", script], cwd=folder, stdout=subprocess.PIPE, text=True)
    said = ""
    try:
        assert child.stdout.readline() == "begun\n"
        for _ in range(bound * 10):
            if waiting is None or waiting(child.pid) or child.poll() is not None:
                break
            time.sleep(0.1)
        for _ in range(bound * 10):
            if child.poll() is not None:
                break
            child.send_signal(sig)
            if select.select([child.stdout], [], [], 0.1)[0]:
                said = child.stdout.readline()
                break
        else:
            child.kill()
        child.wait(timeout=bound)
    finally:
        if child.poll() is None:
            child.kill()
        said += child.communicate()[0]
    return said, child.returncode


def _in_openat(pid):
    """Whether the process's main thread waits in openat(2), a FIFO's open."""
    with open(f"/proc/{pid}/syscall") as f:
        return f.read().split()[0] == "257"


def _read_past(size):
    def read(pid):
        with open(f"/proc/{pid}/io") as f:
            return int(next(line for line in f if line.startswith("rchar")).split()[1]) > size

    return read


# Ctrl-C raises KeyboardInterrupt once; the ones the test sends after it
# (it sends one every tenth of a second, so that none is lost before the
# wait begins) do nothing.
_INTERRUPTED = """
import signal, xarray as xr, regrid2x
raised = []
def once(sig, frame):
    if not raised:
        raised.append(sig)
        raise KeyboardInterrupt
signal.signal(signal.SIGINT, once)
try:
    print("begun", flush=True)
    xr.open_dataset("f123", engine="regrid2x").load()
except KeyboardInterrupt:
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    print("interrupted", flush=True)
"""


def test_ctrl_c_breaks_off_an_open_that_waits_on_a_fifo(state):
    os.remove(state / "f123")
    os.mkfifo(state / "f123")  # nobody writes it
    out, status = _interrupted(_INTERRUPTED, state, waiting=_in_openat)
    assert (out, status) == ("interrupted\n", 0)


def test_ctrl_c_breaks_off_the_fingerprint_of_a_long_tail(state):
    # Hundreds of gigabytes after the records, holes that read as NULs: a
    # hash of minutes.
    with open(state / "f123", "r+b") as f:
        f.truncate(200 << 30)
    out, status = _interrupted(_INTERRUPTED, state, waiting=_read_past(1 << 30))
    assert (out, status) == ("interrupted\n", 0)


def test_a_termination_while_a_state_is_written_leaves_no_temporary(state, tmp_path):
    out = tmp_path / "out"
    out.mkdir()
    script = f"""
import xarray as xr, regrid2x
ds = xr.open_dataset({str(state / "f123")!r}, engine="regrid2x").load()
print("begun", flush=True)
while True:
    regrid2x.to_state(ds, {str(out)!r}, (1, 2, 3), force=True)
"""
    _, status = _interrupted(script, tmp_path, signal.SIGTERM)
    assert status == -signal.SIGTERM
    assert sorted(os.listdir(out)) in ([], ["f123", "u123", "w123"])

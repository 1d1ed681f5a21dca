"""The Python package's figures, each a ratio against a baseline measured in
the same run, in pairs, on the same eight pinned cores:

  open    xr.open_dataset(f123, engine="regrid2x").load() in a warm
          interpreter, against regrid2x-export of the state (at most 1) and
          against numpy.loadtxt of its three files (at least 8 times faster);
  regrid  regrid2x.regrid(ds) against regrid2x's own run (at most 1), and
          32 regrids on 16 threads against 32 on 4, on every core the
          process may use (at most 1);
  memory  a Dask mean of TEMP over 100 coarse states opened with
          open_mfdataset(parallel=True), 4 threads: the peak resident size
          above the size once xarray and Dask are imported (at most 150 MiB).

    python_bench.py BUILD SCRATCH [PAIRS]
"""

import concurrent.futures
import os
import statistics
import subprocess
import sys
import time

build, scratch = sys.argv[1], sys.argv[2]
pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
sys.path.insert(0, os.path.join(build, "python"))

# Eight cores of those this process may use, for it and the tools it runs
# (the package reads and regrids on threads; the tools run on one).
all_cores = sorted(os.sched_getaffinity(0))
cores = all_cores[-8:]
os.sched_setaffinity(0, cores)

import numpy as np  # noqa: E402
import xarray as xr  # noqa: E402

import regrid2x  # noqa: E402


def tool(name):
    return os.path.join(build, name)


def wall(command, cwd, stdin=None):
    started = time.perf_counter()
    subprocess.run(command, cwd=cwd, input=stdin, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - started


def timed(call):
    started = time.perf_counter()
    call()
    return time.perf_counter() - started


def paired(label, runs):
    """Each run of runs once a round, pairs rounds; the medians."""
    times = {name: [] for name in runs}
    for _ in range(pairs):
        for name, run in runs.items():
            times[name].append(run())
    medians = {name: statistics.median(t) for name, t in times.items()}
    print(f"{label}: " + ", ".join(f"{name} {m * 1e3:.1f} ms" for name, m in medians.items()))
    return medians


state = os.path.join(scratch, "state")
os.makedirs(state, exist_ok=True)
subprocess.run([tool("regrid2x-makestate"), "1", "2", "3"], cwd=state, check=True)
f123 = os.path.join(state, "f123")
files = [os.path.join(state, n) for n in ("f123", "u123", "w123")]

# Warm: the first opening makes the grid's layout and loads libnetcdf.
xr.open_dataset(f123, engine="regrid2x").load()
m = paired(
    "open",
    {
        "open_dataset().load()": lambda: timed(lambda: xr.open_dataset(f123, engine="regrid2x").load()),
        "regrid2x-export": lambda: wall([tool("regrid2x-export"), "out.nc", "1", "2", "3"], state),
        "numpy.loadtxt": lambda: timed(lambda: [np.loadtxt(f) for f in files]),
    },
)
print(f"  open / export      {m['open_dataset().load()'] / m['regrid2x-export']:.3f}  (at most 1)")
print(f"  loadtxt / open     {m['numpy.loadtxt'] / m['open_dataset().load()']:.1f}  (at least 8)")

ds = xr.open_dataset(f123, engine="regrid2x").load()
regrid2x.regrid(ds)
m = paired(
    "regrid",
    {
        "regrid2x.regrid(ds)": lambda: timed(lambda: regrid2x.regrid(ds)),
        "regrid2x": lambda: wall([tool("regrid2x")], state, stdin=b"1\n2\n3\n"),
    },
)
print(f"  regrid / regrid2x  {m['regrid2x.regrid(ds)'] / m['regrid2x']:.3f}  (at most 1)")

# 32 regrids at once, on 4 threads and on 16, over every core this process
# may use: nothing of the package's is to hold the threads in one queue.
os.sched_setaffinity(0, all_cores)


def regrids_on(threads):
    with concurrent.futures.ThreadPoolExecutor(threads) as pool:
        return timed(lambda: list(pool.map(lambda _: regrid2x.regrid(ds), range(32))))


m = paired("32 regrids", {"on 4 threads": lambda: regrids_on(4), "on 16 threads": lambda: regrids_on(16)})
print(f"  16 threads / 4     {m['on 16 threads'] / m['on 4 threads']:.3f}  (at most 1; {len(all_cores)} cores)")
os.sched_setaffinity(0, cores)

# 100 coarse states, 1 0 0 to 1 9 9, measured in a fresh interpreter.
many = os.path.join(scratch, "many")
os.makedirs(many, exist_ok=True)
paths = []
for n in range(100):
    digits = ("1", str(n // 10), str(n % 10))
    name = "f" + "".join(" " if d == "0" else d for d in digits).rstrip(" ")
    if not os.path.exists(os.path.join(many, name)):
        subprocess.run([tool("regrid2x-makestate"), *digits], cwd=many, check=True)
    paths.append(os.path.join(many, name))
MEASURE = """
import sys
import dask, xarray as xr, regrid2x
def kib(key):
    with open("/proc/self/status") as status:
        return next(int(l.split()[1]) for l in status if l.startswith(key))
before = kib("VmRSS:")
with dask.config.set(scheduler="threads", num_workers=4):
    ds = xr.open_mfdataset(sys.argv[1:], engine="regrid2x", combine="nested", concat_dim="state",
                           data_vars="minimal", coords="minimal", compat="override", parallel=True)
    ds.TEMP.mean().compute()
print(before, kib("VmHWM:"))
"""
env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))
before, peak = map(int, subprocess.run([sys.executable, "-c", MEASURE, *paths], env=env, capture_output=True,
                                       text=True, check=True).stdout.split())
print(f"pinned to the cores {cores}")
print(f"memory: {before / 1024:.0f} MiB after the imports, peak {peak / 1024:.0f} MiB")
print(f"  peak above imports {(peak - before) / 1024:.0f} MiB  (at most 150; the values are 370 MB)")

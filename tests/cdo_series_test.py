"""regrid2x-export's series as CDO reads it: the states are its time steps
(the record dimension), the grids X x Z, X_U x Z and X x Z_W with Z as
levels, and a field's maximum per state and level is NumPy's.

    cdo_series_test.py BUILD CDO SCRATCH
"""

import os
import shutil
import subprocess
import sys

import numpy as np
import xarray as xr

build, cdo, scratch = sys.argv[1:4]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)


def run(*command, **kwargs):
    return subprocess.run([str(c) for c in command], cwd=scratch, check=True, capture_output=True, text=True, **kwargs)


# Three states that differ: 1 2 3, and 1 0 0 and 0 0 7 with TEMP changed.
for digits in ((1, 2, 3), (1, 0, 0), (0, 0, 7)):
    run(os.path.join(build, "regrid2x-makestate"), *digits)
for digits, factor in (((1, 0, 0), 0.5), ((0, 0, 7), 2.0)):
    run(os.path.join(build, "regrid2x-export"), "one.nc", *digits)
    with xr.open_dataset(os.path.join(scratch, "one.nc")) as one:
        edited = one.load()
    edited["TEMP"] = edited.TEMP * factor
    edited.to_netcdf(os.path.join(scratch, "edited.nc"))
    run(os.path.join(build, "regrid2x-restart"), "--force", "edited.nc", *digits)

for format in ("3", "4"):
    series = f"series{format}.nc"
    run(os.path.join(build, "regrid2x-export"), "--netcdf-format", format, series, 1, 2, 3, 1, 0, 0, 0, 0, 7)
    assert run(cdo, "-s", "ntime", series).stdout.split() == ["3"]
    info = run(cdo, "-s", "sinfon", series).stdout
    for name, points in (("TEMP", 512), ("U", 513), ("W", 512)):
        line = next(l for l in info.splitlines() if l.rstrip().endswith(f": {name}"))
        # "... instant  128   1   512   1  F64  : TEMP": levels, their grid,
        # points, the grid, type.
        words = line.rsplit(":", 1)[0].split()
        levels, grid_points = int(words[-5]), int(words[-3])
        assert grid_points == points and levels == {"W": 129}.get(name, 128), line
    maxima = run(cdo, "-s", "outputf,%.17g,1", "-fldmax", "-selname,TEMP", series).stdout.split()
    with xr.open_dataset(os.path.join(scratch, series)) as ds:
        expected = ds.TEMP.values.max(axis=2)  # (state, Z)
    assert np.array_equal(np.array(maxima, dtype=float), expected.ravel()), (format, maxima[:4], expected[:, :2])
    assert len({round(float(v), 12) for v in expected[:, 0]}) == 3, "three states that differ"
print("CDO takes the series' states as steps")

"""Anchors beside bench_runs: a folder of 40,000 files listed with os.scandir and probed with 40,000
os.path.exists calls, and numpy reading and writing a text of D18.7-wide reals of the size of the
mesh input file of a 45^3 cube. Run with the system python3 (python3-numpy).
"""
import os
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "anchors"))
from timing import best  # noqa: E402

FILES = 40_000
SOLVER_BYTES = 21_000_000


def main():
    folder = tempfile.mkdtemp(prefix="kalven_runs_anchor_")
    names = []
    for n in range(FILES // 4 + 1):
        names += [f"case_fem{n}.r3d", f"case_fem{n}.neu"]
        if n:
            names += [f"case_fem_{n}.rst", f"case_tool_{n}.rst"]
    names = names[:FILES]
    for name in names:
        open(os.path.join(folder, name), "w").close()
    t = best(lambda: {e.name for e in os.scandir(folder)})
    print(f"os.scandir of {FILES} entries into a set   {t * 1e3:8.2f} ms")
    probes = [os.path.join(folder, f"other_fem{n}.r3d") for n in range(FILES)]
    t = best(lambda: [os.path.exists(p) for p in probes])
    print(f"{FILES} os.path.exists (all missing)      {t * 1e3:8.2f} ms")
    for name in names:
        os.remove(os.path.join(folder, name))

    text = os.path.join(folder, "values.txt")
    rows = SOLVER_BYTES // 57
    values = np.random.default_rng(7).uniform(-250.0, 250.0, size=(rows, 3)).astype(np.float32)
    t = best(lambda: np.savetxt(text, values, fmt="%18.7E"), repeat=2)
    size = os.path.getsize(text)
    print(f"numpy savetxt  {size / 1e6:7.1f} MB  {t * 1e3:8.1f} ms  {size / t / 1e6:7.1f} MB/s")
    t = best(lambda: np.loadtxt(text, dtype=np.float32), repeat=1)
    print(f"numpy loadtxt  {size / 1e6:7.1f} MB  {t * 1e3:8.1f} ms  {size / t / 1e6:7.1f} MB/s")
    os.remove(text)
    os.rmdir(folder)


if __name__ == "__main__":
    main()

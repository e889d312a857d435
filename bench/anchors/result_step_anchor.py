"""Anchor beside bench_result_step: numpy reading the same step files warm.

For every step_<n>.r3d that the benchmark left in its folder, numpy.fromfile(path, '<f8') and then
the blocks the step reader decodes, taken as the same slices: reals with .astype(float32), integers
as the low halves of their records. The list of blocks (start record, records, kind) is the
.blocks file beside each step. Run with the system python3 (python3-numpy), after the benchmark:

    /usr/bin/python3 bench/anchors/result_step_anchor.py [folder]
"""
import glob
import os
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timing import best  # noqa: E402


def blocks_of(path):
    with open(path + ".blocks") as f:
        return [(int(s), int(n), k) for s, n, k in (line.split() for line in f if line.strip())]


def read_step(path, blocks):
    a = np.fromfile(path, "<f8")
    ints = a.view("<i4")
    out = []
    for start, count, kind in blocks:
        if kind == "r":
            out.append(a[start - 1:start - 1 + count].astype(np.float32))
        else:
            out.append(ints[2 * (start - 1):2 * (start - 1 + count):2].copy())
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.gettempdir(), "kalven_bench_result_step")
    for path in sorted(glob.glob(os.path.join(folder, "step_*.r3d")), key=os.path.getsize):
        blocks = blocks_of(path)
        size = os.path.getsize(path)
        read_step(path, blocks)  # warm
        t = best(lambda: read_step(path, blocks), 5 if size < 2e8 else 2)
        print(f"numpy fromfile + slices  {os.path.basename(path):16s} {size / 1e6:8.1f} MB  {t * 1e3:8.1f} ms  "
              f"{size / t / 1e6:8.1f} MB/s")


if __name__ == "__main__":
    main()

"""Anchor beside bench_result_step: numpy reading the same step files warm.

For every step_<n>.r3d that the benchmark left in its folder, numpy.fromfile(path, '<f8') and then
the blocks the step reader decodes, taken as the same slices: reals with .astype(float32), integers
as the low halves of their records. The list of blocks (start record, records, kind) is the
.blocks file beside each step.

The neutral file step_45.neu (91k elements), when `bench_result_step --neutral-times` has left its
.times beside it: the program's whole load (least and median of five, wall and processor time) beside
numpy.fromstring of the same numbers (the lines after the title, D exponents written as E before the
timing), the least and median of five after a warm-up. Goal: the load in at most 120 ms, judged on the
median processor time: on a shared machine the wall time also counts the waits for the core.

Run with the system python3 (python3-numpy), after the benchmark:

    /usr/bin/python3 bench/anchors/result_step_anchor.py [folder]
"""
import glob
import os
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from verdict import measured, word  # noqa: E402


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


def best(f, repeat):
    times = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        f()
        times.append(time.perf_counter() - t0)
    return min(times)


def neutral_row(folder):
    """The neutral file's load beside numpy.fromstring; None when the benchmark left no times."""
    path = os.path.join(folder, "step_45.neu")
    if not (os.path.exists(path) and os.path.exists(path + ".times")):
        return None
    with open(path + ".times") as f:
        wall_min, wall_med, cpu_min, cpu_med, elements = f.read().split()
    wall_min, wall_med, cpu_min, cpu_med = (float(x) for x in (wall_min, wall_med, cpu_min, cpu_med))
    with open(path, "rb") as f:
        f.readline()
        text = f.read().decode("ascii").replace("D", "E")
    numbers = {}

    def parse():
        numbers["count"] = np.fromstring(text, dtype=np.float64, sep=" ").size

    parse()
    times = []
    for _ in range(5):
        t0 = time.perf_counter()
        parse()
        times.append(time.perf_counter() - t0)
    times.sort()
    size = os.path.getsize(path)
    good = measured(cpu_med) and cpu_med <= 0.120
    print(f"neutral load     step_45.neu      {size / 1e6:8.1f} MB  {elements} elements, "
          f"{numbers['count']} numbers")
    print(f"  ours (whole load)     wall min/median {wall_min * 1e3:7.1f}/{wall_med * 1e3:7.1f} ms, "
          f"processor {cpu_min * 1e3:7.1f}/{cpu_med * 1e3:7.1f} ms")
    print(f"  numpy.fromstring      wall min/median {times[0] * 1e3:7.1f}/{times[2] * 1e3:7.1f} ms   "
          f"ours/anchor {wall_med / times[2]:.2f}")
    print(f"  goal <= 120 ms (processor median): {word(good)}")
    return good


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.gettempdir(), "kalven_bench_result_step")
    for path in sorted(glob.glob(os.path.join(folder, "step_*.r3d")), key=os.path.getsize):
        blocks = blocks_of(path)
        size = os.path.getsize(path)
        read_step(path, blocks)  # warm
        t = best(lambda: read_step(path, blocks), 5 if size < 2e8 else 2)
        print(f"numpy fromfile + slices  {os.path.basename(path):16s} {size / 1e6:8.1f} MB  {t * 1e3:8.1f} ms  "
              f"{size / t / 1e6:8.1f} MB/s")
    print(f"load: {open('/proc/loadavg').read().split()[0]} (1 min)")
    good = neutral_row(folder)
    return 0 if good in (None, True) else 1


if __name__ == "__main__":
    sys.exit(main())

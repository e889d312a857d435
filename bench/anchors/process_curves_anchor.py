"""Anchor beside bench_process_curves: pandas and numpy reading the same process files warm.

The files the benchmark left in its folder with one record a line: the electrical file weld.elc (six
columns) and the tool file weld_1.tfc (its version line skipped, ten columns). Each is read once to warm
the page cache, then timed with pandas.read_csv(sep=r"\\s+") and numpy.loadtxt; the rate counts the
file's bytes. The weld and strength-test files hold records of several lines, which neither reads as a
table. Run with the system python3 (python3-pandas, python3-numpy), after the benchmark:

    /usr/bin/python3 bench/anchors/process_curves_anchor.py [folder]
"""
import os
import sys
import tempfile

import numpy as np
import pandas as pd

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timing import best  # noqa: E402


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.gettempdir(), "kalven_bench_process_curves")
    for name, skip in (("weld.elc", 0), ("weld_1.tfc", 1)):
        path = os.path.join(folder, name)
        size = os.path.getsize(path)
        with open(path, "rb") as f:
            f.read()
        tp = best(lambda: pd.read_csv(path, sep=r"\s+", header=None, skiprows=skip, engine="c"), 3)
        tn = best(lambda: np.loadtxt(path, skiprows=skip, dtype=np.float32), 1)
        print(f"{name}: {size / 1e6:.1f} MB  pandas read_csv {tp * 1e3:.0f} ms ({size / tp / 1e6:.0f} MB/s)"
              f"  numpy loadtxt {tn * 1e3:.0f} ms ({size / tn / 1e6:.0f} MB/s)")


if __name__ == "__main__":
    main()

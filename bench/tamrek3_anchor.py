"""Anchors beside bench_tamrek3: numpy writing the bytes of a step file of the n = 45 sample
(ndarray.tofile of float64 records) and a text of the size of its neutral file
(numpy.savetxt with fmt='%18.7E'). Run with the system python3 (python3-numpy) after bench_tamrek3,
which leaves its files in the temporary folder.
"""
import os
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "anchors"))
from timing import best  # noqa: E402

FOLDER = os.path.join(tempfile.gettempdir(), "kalven_bench_tamrek3")


def main():
    step_bytes = os.path.getsize(os.path.join(FOLDER, "case_fem20.r3d"))
    text_bytes = os.path.getsize(os.path.join(FOLDER, "case_fem20.neu"))
    out = os.path.join(FOLDER, "anchor.bin")
    records = np.random.default_rng(1).random(step_bytes // 8)
    t = best(lambda: records.tofile(out))
    print(f"tofile   {step_bytes / 1e6:8.1f} MB  {t * 1000:8.1f} ms  {step_bytes / t / 1e6:8.1f} MB/s")
    # Six reals of 18 columns per line, as wide as the neutral file's value lines.
    values = np.random.default_rng(2).random((text_bytes // 110, 6))
    t = best(lambda: np.savetxt(out, values, fmt="%18.7E"), repeat=3)
    print(f"savetxt  {text_bytes / 1e6:8.1f} MB  {t * 1000:8.1f} ms  {text_bytes / t / 1e6:8.1f} MB/s")
    os.remove(out)


if __name__ == "__main__":
    main()

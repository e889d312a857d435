"""Anchors beside bench_casefiles: numpy writing, reading and dumping files of the same sizes.

savetxt and loadtxt of a 23.5 MB text of D18.7-wide reals (the size of the model file of a
45^3 cube), and tofile of the 474 MB of float64 that the initial result file of a million elements
holds, into the page cache with the fsync timed apart. Run with the system python3 (python3-numpy).
"""
import os
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "anchors"))
from timing import best  # noqa: E402

MODEL_BYTES = 23_571_698
RESULT_RECORDS = 74 + 41 * 1_030_301 + 17 * 1_000_000


def main():
    folder = tempfile.mkdtemp(prefix="kalven_anchors_")
    text = os.path.join(folder, "values.txt")
    rows = MODEL_BYTES // 57  # three %18.7E fields, two separators and a line end
    values = np.random.default_rng(7).uniform(-250.0, 250.0, size=(rows, 3)).astype(np.float32)

    t = best(lambda: np.savetxt(text, values, fmt="%18.7E"), repeat=3)
    size = os.path.getsize(text)
    print(f"numpy savetxt  {size / 1e6:7.1f} MB  {t * 1e3:8.1f} ms  {size / t / 1e6:7.1f} MB/s")
    t = best(lambda: np.loadtxt(text, dtype=np.float32), repeat=1)
    print(f"numpy loadtxt  {size / 1e6:7.1f} MB  {t * 1e3:8.1f} ms  {size / t / 1e6:7.1f} MB/s")
    os.remove(text)

    binary = os.path.join(folder, "records.bin")
    records = np.zeros(RESULT_RECORDS, dtype="<f8")

    def dump():
        with open(binary, "wb") as f:
            records.tofile(f)

    t = best(dump, repeat=3)
    fd = os.open(binary, os.O_RDONLY)
    t0 = time.perf_counter()
    os.fsync(fd)
    fsync = time.perf_counter() - t0
    os.close(fd)
    size = os.path.getsize(binary)
    print(f"numpy tofile   {size / 1e6:7.1f} MB  {t * 1e3:8.1f} ms  {size / t / 1e6:7.1f} MB/s  (fsync {fsync * 1e3:.0f} ms)")
    os.remove(binary)
    os.rmdir(folder)


if __name__ == "__main__":
    main()

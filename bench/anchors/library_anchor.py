#!/usr/bin/python3
"""meshio and numpy beside the library's readers, on the same files.

Usage: library_anchor.py <bench_library> <scratch folder> [runs]

Runs `bench_library --export` to write a block of a million hexahedra as bulk data in the small,
large and free field forms and as a binary result step, with our read times (least and median of
five after a warm-up). Then times, after one warm-up, `runs` (default 5) rounds of:
  - meshio.read(file, file_format="nastran") of each bulk-data file (MB/s, ratio ours / meshio);
    a file where meshio finds other counts than ours is "not comparable";
  - numpy.fromfile of the step's coordinate, connectivity and object blocks, the reals narrowed
    with astype(float32) and the integers taken from the first four bytes of each record
    (MB/s of the blocks, ratio ours / numpy; goal <= 1.5).
Each row gives the least and the median of the rounds on both sides; MB/s, the ratio and the goals
are taken from the medians. Both sides run on core 0, one after the other.
Goals: bulk-data reading >= 200 MB/s in each form; step mesh read within 1.5 x numpy.
"""
import os
import pathlib
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timing import least_and_median  # noqa: E402
from verdict import at_least, closing_line, ratio_within, word  # noqa: E402


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    program, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else 5
    subprocess.run(["taskset", "-c", "0", program, "--export", str(folder)], check=True)
    try:
        os.sched_setaffinity(0, {0})
    except (AttributeError, OSError):
        pass
    ours = {}
    for line in (folder / "times.txt").read_text().splitlines():
        name, seconds, nodes, elements, least = line.split()
        ours[name] = (float(seconds), int(nodes), int(elements), float(least))
    try:
        import meshio
        print(f"meshio {meshio.__version__}, numpy {np.__version__}")
    except ImportError:
        meshio = None
        print("meshio is not installed: the bulk-data rows show ours alone")
    print(f"load: {open('/proc/loadavg').read().split()[0]} (1 min)")
    print(f"{'file':<16}{'MB':>8}{'ours s min/med':>17}{'ours MB/s':>11}{'anchor s min/med':>19}{'anchor MB/s':>13}"
          f"{'ours/anchor':>13}  goal")
    ok = True
    for name, (seconds, nodes, elements, least) in ours.items():
        ours_s = f"{least:.3f}/{seconds:.3f}"
        path = folder / name
        mb = path.stat().st_size / 1e6
        if name.endswith(".bdf"):
            good = at_least(mb / seconds if seconds > 0 else float("nan"), 200.0)
            ok = ok and good
            goal = f"  >= 200 MB/s {word(good)}"
            anchor = "not run"
            if meshio is not None:
                found = {}

                def read():
                    m = meshio.read(path, file_format="nastran")
                    found["points"] = len(m.points)
                    found["cells"] = sum(len(c.data) for c in m.cells if c.type == "hexahedron")

                t0, t = least_and_median(read, runs)
                if found["points"] != nodes or found["cells"] != elements:
                    anchor = f"not comparable ({found['points']} points, {found['cells']} hexahedra)"
                    print(f"{name:<16}{mb:>8.1f}{ours_s:>17}{mb / seconds:>11.1f}  meshio {t:.3f} s: {anchor}{goal}")
                    continue
                print(f"{name:<16}{mb:>8.1f}{ours_s:>17}{mb / seconds:>11.1f}{f'{t0:.3f}/{t:.3f}':>19}{mb / t:>13.1f}"
                      f"{seconds / t:>13.3f}{goal}")
                continue
            print(f"{name:<16}{mb:>8.1f}{ours_s:>17}{mb / seconds:>11.1f}  {anchor}{goal}")
        else:
            records = 3 * nodes + 9 * elements
            block_mb = 8 * records / 1e6

            def read_blocks():
                a = np.fromfile(path, dtype="<f8", count=records, offset=57 * 8)
                xyz = a[: 3 * nodes].astype(np.float32)
                ints = np.ascontiguousarray(a[3 * nodes:].view("<i4")[::2])
                return xyz, ints

            t0, t = least_and_median(read_blocks, runs)
            good = ratio_within(seconds, t, 1.5)
            ok = ok and good
            print(f"{name:<16}{block_mb:>8.1f}{ours_s:>17}{block_mb / seconds:>11.1f}{f'{t0:.3f}/{t:.3f}':>19}"
                  f"{block_mb / t:>13.1f}{seconds / t:>13.3f}  <= 1.5 {word(good)}")
    print()
    print(closing_line(ok))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

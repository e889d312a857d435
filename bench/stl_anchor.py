#!/usr/bin/python3
"""meshio.read and VTK's vtkSTLReader (merging on) on the 1M-facet STL files that bench_surfaces leaves
in $TMPDIR/kalven_bench_surfaces (run bench_surfaces first): MB/s of each, beside our
stl_ascii_parse and stl_binary_parse, and the merged point counts. One thread, median of 3.
With the path of bench_surfaces, also our whole import (conversion and loading, stl_import: min and
median of 3) beside vtkSTLReader's read, on one thread (pinned as this script is) and on every core
(the conversion's threads, at most 8, with the script's pinning lifted); goal: ratio <= 1.0 for each
file and each. For the binary file also the one-thread import's parts measured alone (stl_import_floor),
and the import without the disk (the conversion into memory and the loading) beside VTK's read.
Needs python3-meshio and python3-vtk9. Usage: taskset -c 3 /usr/bin/python3 stl_anchor.py [bench_surfaces]"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import meshio
import vtk

folder = os.path.join(tempfile.gettempdir(), "kalven_bench_surfaces")


def timed(f, runs=3):
    times = []
    result = None
    for _ in range(runs):
        t = time.perf_counter()
        result = f()
        times.append(time.perf_counter() - t)
    return statistics.median(times), result


def vtk_read(path):
    r = vtk.vtkSTLReader()
    r.SetFileName(path)
    r.MergingOn()
    r.Update()
    return r.GetOutput().GetNumberOfPoints()


def our_imports(bench, all_cores):
    """Seconds of each stl_import round by file (0 ASCII, 1 binary), and the threads it used."""
    threads = 0 if all_cores else 1
    every = (lambda: os.sched_setaffinity(0, range(os.cpu_count()))) if all_cores else None
    out = subprocess.run([bench, f"--benchmark_filter=stl_import/[01]/{threads}/", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True, preexec_fn=every).stdout
    times, used = {}, {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        arg = int(b["run_name"].split("/")[1])
        times.setdefault(arg, []).append(b["real_time"] / 1000.0)
        used[arg] = int(b.get("threads", 0))
    return times, used


FLOOR_PARTS = ("durable write of the prepared file", "STL read", "merge", "text into memory", "loading",
               "conversion into memory")


def floor_parts(bench):
    """Milliseconds (wall) of each round of the one-thread import's parts measured alone, by part."""
    run = subprocess.run([bench, "--benchmark_filter=stl_import_floor/", "--benchmark_format=json"],
                         capture_output=True, text=True)
    parts = {}
    try:
        rows = json.loads(run.stdout).get("benchmarks", []) if run.returncode == 0 else []
    except json.JSONDecodeError:
        rows = []
    for b in rows:
        if b.get("run_type") == "iteration":
            parts.setdefault(int(b["run_name"].split("/")[1]), []).append(b["real_time"])
    return parts


def print_floor(parts, vtk_ms):
    """The parts beside VTK's read: what the one-thread import cannot go below on this core."""
    for i, name in enumerate(FLOOR_PARTS):
        rounds = parts.get(i, [])
        print(f"one-thread import part alone: {name:36s} min {min(rounds or [float('nan')]):7.1f} ms, "
              f"median {statistics.median(rounds) if rounds else float('nan'):7.1f} ms")
    # A missing part leaves the sum not a number.
    cpu = [statistics.median(parts[i]) if parts.get(i) else float("nan") for i in (5, 4)]
    print(f"one-thread import without the disk (conversion into memory + loading): {sum(cpu):7.1f} ms "
          f"(medians), {sum(cpu) / vtk_ms:5.2f} x VTK's read of {vtk_ms:.0f} ms")


def main():
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "anchors"))
    from verdict import closing_line, ratio_within, word
    ours = [our_imports(sys.argv[1], all_cores) for all_cores in (False, True)] if len(sys.argv) > 1 else []
    ok = True
    for arg, name in enumerate(("torus_1m_ascii.stl", "torus_1m_binary.stl")):
        path = os.path.join(folder, name)
        mb = os.path.getsize(path) / 1e6
        t, m = timed(lambda: meshio.read(path, file_format="stl"))
        print(f"{name}: meshio {mb / t:8.1f} MB/s ({t * 1000:7.0f} ms, {len(m.points)} points)")
        t, n = timed(lambda: vtk_read(path))
        print(f"{name}: VTK    {mb / t:8.1f} MB/s ({t * 1000:7.0f} ms, {n} points, 1 thread)")
        for times, used in ours:
            rounds = times.get(arg, [])
            mine = statistics.median(rounds) if rounds else float("nan")
            good = ratio_within(mine, t, 1.0)
            ok = ok and good
            print(f"{name}: our import (conversion + loading, {used.get(arg, 0)} thread(s)) "
                  f"min {min(rounds or [float('nan')]) * 1000:7.0f} ms, median {mine * 1000:7.0f} ms, "
                  f"ratio to VTK's read {mine / t:5.2f} (goal <= 1.0) {word(good)}")
        if name == "torus_1m_binary.stl" and len(sys.argv) > 1:
            print_floor(floor_parts(sys.argv[1]), t * 1000)
    if len(sys.argv) > 1:
        print(closing_line(ok))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

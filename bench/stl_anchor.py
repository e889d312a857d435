#!/usr/bin/python3
"""meshio.read and VTK's vtkSTLReader (merging on) on the 1M-facet STL files that bench_surfaces leaves
in $TMPDIR/kalven_bench_surfaces (run bench_surfaces first): MB/s of each, beside our
stl_ascii_parse and stl_binary_parse, and the merged point counts. One thread, median of 3.
Needs python3-meshio and python3-vtk9. Usage: taskset -c 3 /usr/bin/python3 stl_anchor.py"""
import os
import statistics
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


for name in ("torus_1m_ascii.stl", "torus_1m_binary.stl"):
    path = os.path.join(folder, name)
    mb = os.path.getsize(path) / 1e6
    t, m = timed(lambda: meshio.read(path, file_format="stl"))
    print(f"{name}: meshio {mb / t:8.1f} MB/s ({t * 1000:7.0f} ms, {len(m.points)} points)")
    t, n = timed(lambda: vtk_read(path))
    print(f"{name}: VTK    {mb / t:8.1f} MB/s ({t * 1000:7.0f} ms, {n} points)")

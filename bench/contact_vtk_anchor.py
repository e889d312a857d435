#!/usr/bin/python3
"""Anchor for bench_assembly_contact's projection: the same candidates and tool triangles (written by
the benchmark with KALVEN_BENCH_EXPORT=<folder>), each candidate looked up with VTK's
vtkStaticCellLocator.FindClosestPointWithinRadius at the tolerance. Prints the locator's build time,
the lookup time (and the bare Python loop it runs in, to subtract), and how many candidates find a
triangle within the tolerance, beside which the benchmark's moved count stands.

usage: contact_vtk_anchor.py <folder> [tolerance=0.01]
"""
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support as ns


def main():
    folder = sys.argv[1]
    tol = float(sys.argv[2]) if len(sys.argv) > 2 else 0.01
    cand = np.fromfile(folder + "/contact_candidates.bin", dtype=np.float64).reshape(-1, 3)
    tri = np.fromfile(folder + "/contact_triangles.bin", dtype=np.float64).reshape(-1, 3)
    n_tri = tri.shape[0] // 3
    poly = vtk.vtkPolyData()
    pts = vtk.vtkPoints()
    pts.SetData(ns.numpy_to_vtk(tri, deep=True))
    poly.SetPoints(pts)
    cells = vtk.vtkCellArray()
    conn = np.arange(3 * n_tri, dtype=np.int64)
    offsets = np.arange(0, 3 * n_tri + 1, 3, dtype=np.int64)
    cells.SetData(ns.numpy_to_vtkIdTypeArray(offsets, deep=True), ns.numpy_to_vtkIdTypeArray(conn, deep=True))
    poly.SetPolys(cells)

    t0 = time.process_time()
    loc = vtk.vtkStaticCellLocator()
    loc.SetDataSet(poly)
    loc.BuildLocator()
    t1 = time.process_time()
    closest = [0.0, 0.0, 0.0]
    cell = vtk.reference(0)
    sub = vtk.reference(0)
    d2 = vtk.reference(0.0)
    found = 0
    points = cand.tolist()
    t2 = time.process_time()
    for p in points:
        if loc.FindClosestPointWithinRadius(p, tol, closest, cell, sub, d2):
            found += 1
    t3 = time.process_time()
    for p in points:
        pass
    t4 = time.process_time()
    print(f"candidates {len(points)}  triangles {n_tri}  within {tol}: {found}")
    print(f"build {1e3 * (t1 - t0):.1f} ms  lookups {1e3 * (t3 - t2):.1f} ms  (bare loop {1e3 * (t4 - t3):.2f} ms)")


if __name__ == "__main__":
    main()

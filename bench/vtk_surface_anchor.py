#!/usr/bin/python3
"""VTK's surface filters on the same structured hexahedral blocks as bench_remesh_steps'
boundary_face_nodes (n = 10 .. 100): time of Update() with the original point ids passed through,
and the number of distinct surface nodes, which must equal ours. One thread, median of 5.
Needs python3-vtk9 (kalven.sh bench set-up). Usage: taskset -c 3 /usr/bin/python3 vtk_surface_anchor.py"""
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support


def block(n):
    g = np.arange(n + 1, dtype=np.float32)
    z, y, x = np.meshgrid(g, g, g, indexing="ij")
    pts = np.column_stack([x.ravel(), y.ravel(), z.ravel()])
    i, j, k = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    i, j, k = k.ravel(), j.ravel(), i.ravel()  # i fastest, as the C++ generator numbers them
    def idx(a, b, c):
        return a + (n + 1) * (b + (n + 1) * c)
    conn = np.column_stack([idx(i, j, k), idx(i + 1, j, k), idx(i + 1, j + 1, k), idx(i, j + 1, k),
                            idx(i, j, k + 1), idx(i + 1, j, k + 1), idx(i + 1, j + 1, k + 1), idx(i, j + 1, k + 1)])
    grid = vtk.vtkUnstructuredGrid()
    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(pts, deep=1))
    grid.SetPoints(points)
    cells = vtk.vtkCellArray()
    offsets = numpy_support.numpy_to_vtk(np.arange(0, 8 * len(conn) + 1, 8, dtype=np.int64), deep=1,
                                         array_type=vtk.VTK_ID_TYPE)
    connectivity = numpy_support.numpy_to_vtk(conn.ravel().astype(np.int64), deep=1, array_type=vtk.VTK_ID_TYPE)
    cells.SetData(offsets, connectivity)
    grid.SetCells(vtk.VTK_HEXAHEDRON, cells)
    return grid


def run(filter_class, grid):
    times, count = [], 0
    for _ in range(6):
        f = filter_class()
        f.SetInputData(grid)
        if hasattr(f, "PassThroughPointIdsOn"):
            f.PassThroughPointIdsOn()
        t0 = time.perf_counter()
        f.Update()
        times.append(time.perf_counter() - t0)
        out = f.GetOutput()
        ids = out.GetPointData().GetArray(f.GetOriginalPointIdsName()) if hasattr(f, "GetOriginalPointIdsName") else None
        count = len(np.unique(numpy_support.vtk_to_numpy(ids))) if ids is not None else out.GetNumberOfPoints()
    times = sorted(times[1:])  # first run is a warm-up
    return times[len(times) // 2] * 1000.0, count


def main():
    vtk.vtkSMPTools.Initialize(1)
    sizes = [int(a) for a in sys.argv[1:]] or [10, 20, 40, 80, 100]
    print(f"VTK {vtk.vtkVersion.GetVTKVersion()}, one thread")
    print("n, elements, filter, median ms, surface nodes")
    for n in sizes:
        grid = block(n)
        for cls in (vtk.vtkDataSetSurfaceFilter, vtk.vtkGeometryFilter):
            ms, count = run(cls, grid)
            print(f"{n}, {n ** 3}, {cls.__name__}, {ms:.1f}, {count}")


if __name__ == "__main__":
    main()

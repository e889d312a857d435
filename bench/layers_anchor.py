#!/usr/bin/python3
"""The layer attachment's rays beside VTK's cell locator: the upper sheet of bench_layers' two-sheet
model (n x n elements, two thick, 0.25 mm cells) as triangles, two per boundary quadrilateral, in a
vtkStaticCellLocator; one vertical ray from each node of the layer on the lower sheet (z = 0.55) up to
the nearest triangle. Reports the locator's build time and rays/s, with the Python loop's own cost per
call (an empty call) taken off. One thread, median of 3.
Needs python3-vtk9 (kalven.sh bench set-up). Usage: taskset -c 3 /usr/bin/python3 layers_anchor.py"""
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support

H = 0.25


def upper_sheet(n):
    """Boundary triangles of the sheet from z = 0.5 to 1.0: top, bottom and the four sides."""
    tris = []
    g = np.arange(n + 1, dtype=np.float64) * H
    x, y = np.meshgrid(g, g, indexing="ij")
    pts = []

    def quad(a, b, c, d):
        base = len(pts)
        pts.extend([a, b, c, d])
        tris.append((base, base + 1, base + 2))
        tris.append((base + 2, base + 3, base))

    for i in range(n):
        for j in range(n):
            x0, x1, y0, y1 = i * H, (i + 1) * H, j * H, (j + 1) * H
            quad((x0, y0, 1.0), (x1, y0, 1.0), (x1, y1, 1.0), (x0, y1, 1.0))
            quad((x0, y0, 0.5), (x0, y1, 0.5), (x1, y1, 0.5), (x1, y0, 0.5))
    for i in range(n):
        a, b = i * H, (i + 1) * H
        for z0, z1 in ((0.5, 0.75), (0.75, 1.0)):
            quad((a, 0, z0), (b, 0, z0), (b, 0, z1), (a, 0, z1))
            quad((a, n * H, z0), (a, n * H, z1), (b, n * H, z1), (b, n * H, z0))
            quad((0, a, z0), (0, a, z1), (0, b, z1), (0, b, z0))
            quad((n * H, a, z0), (n * H, b, z0), (n * H, b, z1), (n * H, a, z1))
    poly = vtk.vtkPolyData()
    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(np.array(pts, dtype=np.float64), deep=1))
    poly.SetPoints(points)
    cells = vtk.vtkCellArray()
    t = np.array(tris, dtype=np.int64)
    offsets = numpy_support.numpy_to_vtk(np.arange(0, 3 * len(t) + 1, 3, dtype=np.int64), deep=1,
                                         array_type=vtk.VTK_ID_TYPE)
    conn = numpy_support.numpy_to_vtk(t.ravel(), deep=1, array_type=vtk.VTK_ID_TYPE)
    cells.SetData(offsets, conn)
    poly.SetPolys(cells)
    return poly, len(t)


def run(n):
    poly, ntri = upper_sheet(n)
    starts = [(i * H, j * H, 0.55) for i in range(n + 1) for j in range(n + 1)]
    builds, rays, empties = [], [], []
    hits = 0
    for _ in range(3):
        t0 = time.perf_counter()
        loc = vtk.vtkStaticCellLocator()
        loc.SetDataSet(poly)
        loc.BuildLocator()
        builds.append(time.perf_counter() - t0)
        t_, x, pc = vtk.reference(0.0), [0.0, 0.0, 0.0], [0.0, 0.0, 0.0]
        sub, cell = vtk.reference(0), vtk.reference(0)
        hits = 0
        t0 = time.perf_counter()
        for p in starts:
            if loc.IntersectWithLine(p, (p[0], p[1], p[2] + 10.0), 1e-6, t_, x, pc, sub, cell):
                hits += 1
        rays.append(time.perf_counter() - t0)
        t0 = time.perf_counter()
        for p in starts:
            loc.GetMaxNumberOfBuckets()
        empties.append(time.perf_counter() - t0)
    r, e = sorted(rays)[1], sorted(empties)[1]
    print(f"n={n:4d} triangles={ntri:8d} rays={len(starts):7d} hits={hits:7d} build={sorted(builds)[1]*1e3:8.1f} ms "
          f"rays/s={len(starts)/r:10.0f} rays/s without the loop={len(starts)/max(r - e, 1e-9):10.0f}")


if __name__ == "__main__":
    for n in [int(a) for a in sys.argv[1:]] or [181, 512]:
        run(n)

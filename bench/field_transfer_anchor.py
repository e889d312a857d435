#!/usr/bin/python3
"""Anchors for bench_field_transfer, on problems of the same size (one thread unless said):

- location: vtkProbeFilter with a vtkStaticCellLocator prototype, the old grid a bent n-cube of
  hexahedra, the probe points the centroids of the straight n-cube (every 50th pushed 0.2 out);
- nearest: scipy.spatial.cKDTree.query(k=1) of the same centroids among the old centroids;
- band solve: scipy.linalg.cholesky_banded + cho_solve_banded on an SPD band matrix of order n and
  half band b with 20 right-hand sides (OpenBLAS; set OPENBLAS_NUM_THREADS=1 for one core).

usage: field_transfer_anchor.py [n_cube=46] [band_n=30000] [band_b=1000]
"""
import sys
import time

import numpy as np


def cube(n, bent):
    g = np.arange(n + 1, dtype=np.float64) / n
    z, y, x = np.meshgrid(g, g, g, indexing="ij")
    x, y, z = x.ravel(), y.ravel(), z.ravel()
    if bent:
        x, y, z = (x + 0.02 * np.sin(3 * z), y + 0.015 * np.sin(2.5 * x),
                   z - 0.03 * np.exp(-4 * ((x - .5) ** 2 + (y - .5) ** 2)))
    pts = np.column_stack([x, y, z])
    i, j, k = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    i, j, k = k.ravel(), j.ravel(), i.ravel()
    idx = lambda a, b, c: a + (n + 1) * (b + (n + 1) * c)
    cells = np.column_stack([idx(i, j, k), idx(i + 1, j, k), idx(i + 1, j + 1, k), idx(i, j + 1, k),
                             idx(i, j, k + 1), idx(i + 1, j, k + 1), idx(i + 1, j + 1, k + 1), idx(i, j + 1, k + 1)])
    return pts, cells


def location(n):
    import vtk
    from vtk.util import numpy_support as ns
    pts, cells = cube(n, True)
    grid = vtk.vtkUnstructuredGrid()
    p = vtk.vtkPoints()
    p.SetData(ns.numpy_to_vtk(pts, deep=True))
    grid.SetPoints(p)
    conn = np.hstack([np.full((len(cells), 1), 8), cells]).astype(np.int64).ravel()
    ca = vtk.vtkCellArray()
    ca.SetCells(len(cells), ns.numpy_to_vtkIdTypeArray(conn, deep=True))
    grid.SetCells(vtk.VTK_HEXAHEDRON, ca)
    grid.GetCellData().SetScalars(ns.numpy_to_vtk(np.arange(len(cells), dtype=np.float64), deep=True))
    npts, ncells = cube(n, False)
    cent = npts[ncells].mean(axis=1)
    cent[::50, 0] += 0.2
    probe_pts = vtk.vtkPoints()
    probe_pts.SetData(ns.numpy_to_vtk(cent, deep=True))
    poly = vtk.vtkPolyData()
    poly.SetPoints(probe_pts)
    t0 = time.perf_counter()
    f = vtk.vtkProbeFilter()
    f.SetInputData(poly)
    f.SetSourceData(grid)
    f.SetCellLocatorPrototype(vtk.vtkStaticCellLocator())
    f.Update()
    t1 = time.perf_counter()
    found = ns.vtk_to_numpy(f.GetOutput().GetPointData().GetArray(f.GetValidPointMaskArrayName())).sum()
    print(f"vtkProbeFilter+vtkStaticCellLocator n={n}: {len(cells)} cells, {len(cent)} points, "
          f"{t1 - t0:.3f} s, located {found}")
    from scipy.spatial import cKDTree
    old_c = pts[cells].mean(axis=1)
    walls, cpus = [], []
    for _ in range(5):
        c0, t0 = time.process_time(), time.perf_counter()
        tree = cKDTree(old_c)
        tree.query(cent, k=1)
        walls.append(time.perf_counter() - t0)
        cpus.append(time.process_time() - c0)
    walls.sort()
    cpus.sort()
    print(f"cKDTree build+query n={n}, 5 rounds: elapsed min {walls[0]:.3f} s median {walls[2]:.3f} s, "
          f"CPU min {cpus[0]:.3f} s median {cpus[2]:.3f} s")


def band(n, b):
    from scipy.linalg import cholesky_banded, cho_solve_banded
    rng = np.random.default_rng(1)
    ab = rng.uniform(-1, 1, size=(b, n)) / (b * 2)
    ab[-1, :] = 1.0 + rng.uniform(0, 1, size=n)  # upper form: the diagonal in the last row
    rhs = rng.uniform(-1, 1, size=(n, 20))
    t0 = time.perf_counter()
    c = cholesky_banded(ab, lower=False)
    cho_solve_banded((c, False), rhs)
    t1 = time.perf_counter()
    print(f"cholesky_banded+cho_solve_banded n={n} b={b}, 20 rhs: {t1 - t0:.3f} s")


if __name__ == "__main__":
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 46
    bn = int(sys.argv[2]) if len(sys.argv) > 2 else 30000
    bb = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    location(n)
    band(bn, bb)

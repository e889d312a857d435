#!/usr/bin/python3
"""The join search and the vertical rays of the gap closing beside SciPy and VTK, one core.

Join search: the two slab objects of bench_join_gaps' join_evaluation (n x n x 1 elements each,
0.25 mm cells, the upper slab with its own nodes on the shared plane). SciPy's cKDTree is built on
the corner nodes of the upper slab's boundary faces and asked, for the first corner of every lower
slab face, for the nodes within 0.01 in every coordinate (Chebyshev distance). Ours also tests the
four cases of every candidate face and keeps the first match.

Rays: the top and bottom surfaces of two n x n sheets 0.1 mm apart as triangles in a
vtkStaticCellLocator; one upward ray from a sample of about 20000 nodes of the lower sheet's top
(IntersectWithLine, nearest hit; each call crosses from Python). Ours casts an upward and a
downward ray from every surface node of the group and the check-back rays of the other group in
each round.

usage: join_gaps_anchor.py [path/to/bench_join_gaps] [--n 220] [--rays-n 500] [--runs 5]
Needs Debian's python3-scipy and python3-vtk9 (run with /usr/bin/python3).
"""

import argparse
import json
import os
import statistics
import subprocess
import time

import numpy as np
from scipy.spatial import cKDTree


def slab_faces(n, h=0.25):
    """Top-face first corners of the lower slab and the corner nodes of the upper slab's bottom."""
    i, j = np.meshgrid(np.arange(n + 1), np.arange(n + 1), indexing='ij')
    plane = np.stack([i.ravel() * h, j.ravel() * h, np.full(i.size, h)], axis=1).astype(np.float32)
    first_corners = plane.reshape(n + 1, n + 1, 3)[:n, :n].reshape(-1, 3)
    return first_corners, plane


def time_kdtree(n, runs):
    queries, nodes = slab_faces(n)
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        tree = cKDTree(nodes)
        hits = tree.query_ball_point(queries, r=0.01, p=np.inf)
        times.append(time.perf_counter() - t0)
    assert all(len(h) == 1 for h in hits)
    return statistics.median(times), len(queries)


def time_locator(n, runs):
    import vtk
    from vtk.util import numpy_support

    h = 0.25
    pts = []
    for z in (0.5, 0.6, 1.1):  # lower sheet top, upper sheet bottom and top
        i, j = np.meshgrid(np.arange(n + 1), np.arange(n + 1), indexing='ij')
        pts.append(np.stack([i.ravel() * h, j.ravel() * h, np.full(i.size, z)], axis=1))
    layer = (n + 1) * (n + 1)
    xyz = np.concatenate(pts[1:]).astype(np.float64)
    tris = []
    for k in range(2):
        base = k * layer
        i, j = np.meshgrid(np.arange(n), np.arange(n), indexing='ij')
        a = base + i.ravel() * (n + 1) + j.ravel()
        b, c, d = a + (n + 1), a + (n + 1) + 1, a + 1
        tris.append(np.stack([a, b, c], axis=1))
        tris.append(np.stack([c, d, a], axis=1))
    tris = np.concatenate(tris)
    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(xyz, deep=True))
    cells = vtk.vtkCellArray()
    conn = np.hstack([np.full((len(tris), 1), 3), tris]).astype(np.int64).ravel()
    cells.SetCells(len(tris), numpy_support.numpy_to_vtkIdTypeArray(conn, deep=True))
    poly = vtk.vtkPolyData()
    poly.SetPoints(points)
    poly.SetPolys(cells)
    # A sample of the rays: each call crosses from Python, which dominates a per-ray figure.
    origins = pts[0][::max(1, len(pts[0]) // 20000)]
    builds, times = [], []
    for _ in range(runs):
        t0 = time.perf_counter()
        loc = vtk.vtkStaticCellLocator()
        loc.SetDataSet(poly)
        loc.BuildLocator()
        builds.append(time.perf_counter() - t0)
        t0 = time.perf_counter()
        t = vtk.reference(0.0)
        x = [0.0, 0.0, 0.0]
        pc = [0.0, 0.0, 0.0]
        sub = vtk.reference(0)
        for o in origins:
            loc.IntersectWithLine(o, (o[0], o[1], o[2] + 10.0), 1e-6, t, x, pc, sub)
        times.append(time.perf_counter() - t0)
    return statistics.median(builds), statistics.median(times) / len(origins), len(origins), len(tris)


def ours(binary, runs):
    if not binary or not os.path.exists(binary):
        return {}
    out = subprocess.run(['taskset', '-c', '3', binary, '--benchmark_format=json',
                          f'--benchmark_repetitions={runs}', '--benchmark_report_aggregates_only=true'],
                         capture_output=True, text=True, check=True).stdout
    return {b['name']: b['cpu_time'] for b in json.loads(out)['benchmarks'] if b['name'].endswith('_median')}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary', nargs='?', default='build-bench/bench/bench_join_gaps')
    ap.add_argument('--n', type=int, default=220)
    ap.add_argument('--rays-n', type=int, default=500)
    ap.add_argument('--runs', type=int, default=5)
    a = ap.parse_args()
    os.sched_setaffinity(0, {3})
    kd, queries = time_kdtree(a.n, a.runs)
    print(f'cKDTree build + {queries} box queries: {kd * 1e3:.1f} ms')
    build, per_ray, rays, tris = time_locator(a.rays_n, a.runs)
    print(f'vtkStaticCellLocator on {tris} triangles: build {build * 1e3:.1f} ms, '
          f'{per_ray * 1e6:.2f} us per ray over {rays} rays (Python call included)')
    for name, ms in ours(a.binary, a.runs).items():
        print(f'ours {name}: {ms:.1f} ms')


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""The mesh tools beside VTK and SciPy on the same data, one core.

1. Selection, first pass: the elements of the benchmark block (n x n x n hexahedra of 1 mm) whose
   eight nodes lie in the ball of bench_mesh_tools (centre n/2 + 0.01, radius 0.168 n), with VTK's
   vtkExtractGeometry (vtkSphere, inside only, no boundary cells), beside our whole selection for the
   deletion tool (selection/deletion), whose code 2 is exactly that set. The counts must agree.
2. Node merge: the unmerged nodes of the 27^3 block refined entirely (1.1M nodes, exported by
   bench_mesh_tools), merged with SciPy's cKDTree build + query_pairs(0.001, p=inf), beside our
   merge of the same nodes. The merged counts must agree.
No public library refines with transition templates; bench_mesh_tools reports elements per second.
Times are CPU times of the one thread on both sides (the machine may be shared).

usage: mesh_tools_anchor.py path/to/bench_mesh_tools [--sizes 10 20 40 80 100] [--runs 5]
Needs Debian's python3-vtk9, python3-numpy and python3-scipy (run with /usr/bin/python3).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np


def pin_one_core():
    try:
        os.sched_setaffinity(0, {sorted(os.sched_getaffinity(0))[0]})
    except (AttributeError, OSError):
        pass


def block_grid(n):
    import vtk
    from vtk.util import numpy_support
    g = np.arange(n + 1, dtype=np.float32)
    z, y, x = np.meshgrid(g, g, g, indexing='ij')
    pts = np.stack([x.ravel(), y.ravel(), z.ravel()], axis=1).astype(np.float32)
    i, j, k = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing='ij')
    i, j, k = i.ravel(), j.ravel(), k.ravel()

    def node(a, b, c):
        return a + (n + 1) * (b + (n + 1) * c)
    corners = [node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
               node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)]
    cells = np.empty((n ** 3, 9), dtype=np.int64)
    cells[:, 0] = 8
    for a in range(8):
        cells[:, a + 1] = corners[a]
    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(pts, deep=True))
    ca = vtk.vtkCellArray()
    ca.SetCells(n ** 3, numpy_support.numpy_to_vtkIdTypeArray(cells.ravel(), deep=True))
    grid = vtk.vtkUnstructuredGrid()
    grid.SetPoints(points)
    grid.SetCells(vtk.VTK_HEXAHEDRON, ca)
    return grid


def vtk_select(n, runs):
    import vtk
    vtk.vtkSMPTools.Initialize(1)
    grid = block_grid(n)
    c = np.float32(0.5 * n + 0.01)
    sphere = vtk.vtkSphere()
    sphere.SetCenter(float(c), float(c), float(c))
    sphere.SetRadius(float(np.float32(0.168) * np.float32(n)))
    times, count = [], 0
    for run in range(runs + 1):
        f = vtk.vtkExtractGeometry()
        f.SetInputData(grid)
        f.SetImplicitFunction(sphere)
        f.ExtractInsideOn()
        f.ExtractBoundaryCellsOff()
        t0 = time.process_time()
        f.Update()
        t1 = time.process_time()
        if run:
            times.append((t1 - t0) * 1e3)
        count = f.GetOutput().GetNumberOfCells()
    return statistics.median(times), count


def ours(bench, sizes, runs):
    out = subprocess.run([bench, '--benchmark_filter=selection/deletion', '--benchmark_format=json',
                          '--benchmark_repetitions=%d' % runs],
                         check=True, capture_output=True, text=True).stdout
    rows = {}
    for b in json.loads(out)['benchmarks']:
        if b.get('aggregate_name') == 'median':
            n = int(b['run_name'].split('/')[-1])
            rows[n] = (b['cpu_time'], int(b['selected']))
    return rows


def merge_anchor(bench, runs):
    from scipy.spatial import cKDTree
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, 'refined.f32')
        env = dict(os.environ, KALVEN_EXPORT_REFINED=path)
        line = subprocess.run([bench], env=env, check=True, capture_output=True, text=True).stdout.strip()
        info = json.loads(line.splitlines()[-1])
        pts = np.fromfile(path, dtype=np.float32).reshape(-1, 3)
    times, merged = [], 0
    for run in range(runs + 1):
        t0 = time.process_time()
        tree = cKDTree(pts)
        pairs = tree.query_pairs(0.001, p=np.inf, output_type='ndarray')
        t1 = time.process_time()
        if run:
            times.append((t1 - t0) * 1e3)
        merged = len(pts) - len(np.unique(pairs[:, 1])) if len(pairs) else len(pts)
    return info, statistics.median(times), merged


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('bench')
    ap.add_argument('--sizes', type=int, nargs='*', default=[10, 20, 40, 80, 100])
    ap.add_argument('--runs', type=int, default=5)
    a = ap.parse_args()
    pin_one_core()
    import vtk
    import scipy
    print('VTK %s, SciPy %s, NumPy %s' % (vtk.vtkVersion.GetVTKVersion(), scipy.__version__, np.__version__))
    rows = ours(a.bench, a.sizes, a.runs)
    print('%6s %10s %12s %12s %10s %8s' % ('n', 'elements', 'ours ms', 'VTK ms', 'selected', 'ratio'))
    for n in a.sizes:
        vt, vc = vtk_select(n, a.runs)
        ot, oc = rows.get(n, (float('nan'), -1))
        same = 'same' if vc == oc else 'NOT COMPARABLE (%d vs %d)' % (oc, vc)
        print('%6d %10d %12.3f %12.3f %10d %8.2f %s' % (n, n ** 3, ot, vt, oc, ot / vt, same))
    info, st, sm = merge_anchor(a.bench, a.runs)
    same = 'same' if sm == info['merged'] else 'NOT COMPARABLE (%d vs %d)' % (info['merged'], sm)
    print('merge of %d refined nodes: ours %.3f ms, cKDTree %.3f ms, ratio %.2f, merged %d %s'
          % (info['raw'], info['merge_ms'], st, info['merge_ms'] / st, info['merged'], same))


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
"""Node merging beside VTK's vtkStaticCleanPolyData on the same points, one core.

Builds the node coordinates of the benchmark block (n x n x n hexahedra of 1 mm, four slab objects
along z, each with its own copies of the interface nodes, numbered layer by layer), merges them
with vtkStaticCleanPolyData (absolute tolerance 0.001, sequential backend) and prints the median
time beside ours from bench_geometry (node_merge/lex). Both run pinned to the same single core.
Ours also renumbers the 8 node numbers of every element; VTK's input has points only.

usage: vtk_anchor.py [path/to/bench_geometry] [--sizes 10 20 40 80 100] [--runs 7]
Needs Debian's python3-vtk9 (run with /usr/bin/python3).
"""

import argparse
import array
import json
import os
import statistics
import subprocess
import sys
import time


def block_points(n, objects=4):
    """Coordinates in node order, as the benchmark's generator makes them."""
    def object_of_layer(k):
        return min(objects - 1, k * objects // n)

    z_levels = []
    for k in range(n + 1):
        z_levels.append(float(k))
        if 0 < k < n and object_of_layer(k - 1) != object_of_layer(k):
            z_levels.append(float(k))  # the upper object's own copy of the interface layer
    layer = array.array('f')
    for j in range(n + 1):
        for i in range(n + 1):
            layer.extend((float(i), float(j), 0.0))
    xyz = array.array('f')
    for z in z_levels:
        for p in range(0, len(layer), 3):
            xyz.extend((layer[p], layer[p + 1], z))
    return xyz


def vtk_merge_ms(vtk, xyz, runs):
    values = vtk.vtkFloatArray()
    values.SetNumberOfComponents(3)
    values.SetArray(xyz, len(xyz), 1)  # shares the buffer, which outlives the filter
    points = vtk.vtkPoints()
    points.SetData(values)
    polydata = vtk.vtkPolyData()
    polydata.SetPoints(points)
    clean = vtk.vtkStaticCleanPolyData()
    clean.SetInputData(polydata)
    clean.ToleranceIsAbsoluteOn()
    clean.SetAbsoluteTolerance(0.001)
    clean.Update()  # untimed first run, as on our side
    times = []
    for _ in range(runs):
        clean.Modified()
        start = time.perf_counter()
        clean.Update()
        times.append(1000.0 * (time.perf_counter() - start))
    return statistics.median(times), clean.GetOutput().GetNumberOfPoints()


def our_merge_ms(bench, runs):
    """Median real time and kept count per size from bench_geometry's node_merge/lex."""
    out = subprocess.run([bench, '--benchmark_filter=^node_merge/lex/', f'--benchmark_repetitions={runs}',
                          '--benchmark_format=json'], check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)['benchmarks']:
        if b.get('aggregate_name') == 'median':
            n = int(b['run_name'].rsplit('/', 1)[1])
            result[n] = (b['real_time'], int(b.get('kept', 0)))
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('bench', nargs='?', help='bench_geometry program')
    parser.add_argument('--sizes', type=int, nargs='+', default=[10, 20, 40, 80, 100])
    parser.add_argument('--runs', type=int, default=7)
    args = parser.parse_args()
    try:
        import vtkmodules.all as vtk
    except ImportError:
        print('vtk_anchor: VTK for Python is missing (Debian package python3-vtk9, run with /usr/bin/python3)')
        return 1
    vtk.vtkSMPTools.SetBackend('Sequential')
    vtk.vtkSMPTools.Initialize(1)
    if hasattr(os, 'sched_setaffinity'):  # one core for both sides: the child inherits it
        os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})
    ours = our_merge_ms(args.bench, args.runs) if args.bench else {}

    print(f'Node merge, median of {args.runs} runs, one core (VTK {vtk.vtkVersion.GetVTKVersion()})')
    print(f'{"n":>5} {"nodes":>9} {"kept":>9} {"ours ms":>9} {"VTK ms":>9} {"VTK/ours":>9}')
    for n in args.sizes:
        xyz = block_points(n)
        vtk_ms, vtk_kept = vtk_merge_ms(vtk, xyz, args.runs)
        our_ms, our_kept = ours.get(n, (float('nan'), 0))
        ratio = vtk_ms / our_ms if our_ms > 0 else float('nan')
        flag = '' if not ours or our_kept == vtk_kept else f'  (kept differs: ours {our_kept})'
        print(f'{n:>5} {len(xyz) // 3:>9} {vtk_kept:>9} {our_ms:>9.2f} {vtk_ms:>9.2f} {ratio:>9.2f}{flag}')
    return 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
"""VTK's vtkPointPicker and vtkCellPicker on the same boundary polydata as bench_view_pick, in an
offscreen window of the same size with the same eye, target, up and horizontal view angle (half-tangent
1/6), at the same two cursors. Prints each picker's median time of 5 after a warm-up and the node it
picks beside ours (the rules differ, so the nodes may differ), and checks the goal: our time per pick no
slower than the faster VTK picker. One thread.
Needs python3-vtk9 and python3-numpy (kalven.sh bench set-up).
Usage: xvfb-run -a /usr/bin/python3 pick_anchor.py <export_pick_models> <bench_view_pick> [model ...]"""
import json
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
import vtk
from vtk.util import numpy_support

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_harness import load  # noqa: E402
from verdict import ratio_within, word  # noqa: E402


def polydata(arrays):
    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(np.ascontiguousarray(arrays["coordinates"]), deep=1))
    faces = arrays["faces"].astype(np.int64) - 1  # our node numbers count from 1
    cells = vtk.vtkCellArray()
    offsets = numpy_support.numpy_to_vtk(np.arange(0, 4 * len(faces) + 1, 4, dtype=np.int64), deep=1,
                                         array_type=vtk.VTK_ID_TYPE)
    connectivity = numpy_support.numpy_to_vtk(faces.ravel(), deep=1, array_type=vtk.VTK_ID_TYPE)
    cells.SetData(offsets, connectivity)
    poly = vtk.vtkPolyData()
    poly.SetPoints(points)
    poly.SetPolys(cells)
    return poly


def scene(header, poly):
    width, height = header["view"]
    mapper = vtk.vtkPolyDataMapper()
    mapper.SetInputData(poly)
    actor = vtk.vtkActor()
    actor.SetMapper(mapper)
    renderer = vtk.vtkRenderer()
    renderer.AddActor(actor)
    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.SetSize(width, height)
    window.AddRenderer(renderer)
    c = header["camera"]
    camera = renderer.GetActiveCamera()
    camera.SetPosition(*c["eye"])
    camera.SetFocalPoint(*c["target"])
    camera.SetViewUp(*c["up"])
    camera.UseHorizontalViewAngleOn()
    camera.SetViewAngle(2.0 * math.degrees(math.atan(c["horizontal_half_tangent"])))
    renderer.ResetCameraClippingRange()
    window.Render()
    return window, renderer


def time_picker(picker, renderer, x, y, height):
    vy = height - 1 - y  # VTK counts display rows from the bottom
    picker.Pick(x, vy, 0, renderer)  # warm-up
    times = []
    for _ in range(5):
        t0 = time.perf_counter()
        picker.Pick(x, vy, 0, renderer)
        times.append(time.perf_counter() - t0)
    return statistics.median(times)


def our_times(bench, names):
    out = subprocess.run([bench, "--benchmark_filter=pick/(" + "|".join(names) + ")/",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            result[b["run_name"]] = b["real_time"] / 1000.0  # ms -> s
    return result


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    exporter, bench = sys.argv[1], sys.argv[2]
    names = sys.argv[3:] or ["sheets_100k", "sheets_1m", "plate_1m"]
    ours = our_times(bench, names)
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([exporter, folder] + names, check=True)
        for name in names:
            header, arrays = load(folder, name)
            width, height = header["view"]
            window, renderer = scene(header, polydata(arrays))
            tolerance = header["pick_radius"] / 100.0 * width / math.hypot(width, height)
            for i, p in enumerate(header["picks"]):
                point = vtk.vtkPointPicker()
                point.SetTolerance(tolerance)
                cell = vtk.vtkCellPicker()
                cell.SetTolerance(tolerance)
                tp = time_picker(point, renderer, p["x"], p["y"], height)
                tc = time_picker(cell, renderer, p["x"], p["y"], height)
                point_node = point.GetPointId() + 1 if point.GetPointId() >= 0 else 0
                cell_node = cell.GetPointId() + 1 if cell.GetPointId() >= 0 else 0
                t = ours.get("pick/%s/%d" % (name, i), float("nan"))
                good = ratio_within(t, min(tp, tc), 1.0)
                ok = ok and good
                print("%-12s cursor %4d,%4d  ours %8.3f ms node %8d | vtkPointPicker %8.3f ms node %8d | "
                      "vtkCellPicker %8.3f ms node %8d | %s" %
                      (name, p["x"], p["y"], 1e3 * t, p["node"], 1e3 * tp, point_node, 1e3 * tc, cell_node,
                       word(good)))
            window.Finalize()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

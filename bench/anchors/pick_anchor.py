#!/usr/bin/python3
"""VTK's vtkPointPicker and vtkCellPicker on the same boundary polydata as bench_view_pick, in an
offscreen window of the same size with the same eye, target, up and horizontal view angle (half-tangent
1/6), at the same two cursors. Prints the least and the median of 5 picks after a first one for each
picker and ours, with the node each picks (the rules differ, so the nodes may differ), and checks the
goal: our median time per pick no slower than the faster VTK picker's median. Below, the first pick of
each (ours after the mesh changed: it takes the nodes' box and groups the faces anew; VTK's first pick
after the window was drawn), for what building costs. One thread.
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
from verdict import closing_line, measured, ratio_within, word  # noqa: E402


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
    """The first pick's time, then the least and the median of 5 more."""
    vy = height - 1 - y  # VTK counts display rows from the bottom
    t0 = time.perf_counter()
    picker.Pick(x, vy, 0, renderer)
    first = time.perf_counter() - t0
    times = []
    for _ in range(5):
        t0 = time.perf_counter()
        picker.Pick(x, vy, 0, renderer)
        times.append(time.perf_counter() - t0)
    return first, min(times), statistics.median(times)


def our_times(bench, names):
    """Per benchmark run name, the times of its repetitions in seconds."""
    out = subprocess.run([bench, "--benchmark_filter=^pick(_first)?/(" + "|".join(names) + ")(/|$)",
                          "--benchmark_repetitions=5", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            result.setdefault(b["run_name"], []).append(b["real_time"] / 1000.0)  # ms -> s
    return result


def least_and_median(times):
    return (min(times), statistics.median(times)) if times else (float("nan"), float("nan"))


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
            firsts = []
            for i, p in enumerate(header["picks"]):
                point = vtk.vtkPointPicker()
                point.SetTolerance(tolerance)
                cell = vtk.vtkCellPicker()
                cell.SetTolerance(tolerance)
                fp, lp, tp = time_picker(point, renderer, p["x"], p["y"], height)
                fc, lc, tc = time_picker(cell, renderer, p["x"], p["y"], height)
                if i == 0:
                    firsts = [fp, fc]
                point_node = point.GetPointId() + 1 if point.GetPointId() >= 0 else 0
                cell_node = cell.GetPointId() + 1 if cell.GetPointId() >= 0 else 0
                lo, t = least_and_median(ours.get("pick/%s/%d" % (name, i), []))
                good = ratio_within(t, min(tp, tc), 1.0)
                ok = ok and good
                print("%-12s cursor %4d,%4d  ours %7.3f/%7.3f ms node %8d | vtkPointPicker %7.3f/%7.3f ms node %8d | "
                      "vtkCellPicker %7.3f/%7.3f ms node %8d | ratio %.2f | %s" %
                      (name, p["x"], p["y"], 1e3 * lo, 1e3 * t, p["node"], 1e3 * lp, 1e3 * tp, point_node,
                       1e3 * lc, 1e3 * tc, cell_node, t / min(tp, tc) if measured(min(tp, tc)) else float("nan"),
                       word(good)))
            lo, t = least_and_median(ours.get("pick_first/%s" % name, []))
            print("%-12s first pick at the centre: ours %.3f/%.3f ms (the box and the grouping built, then the "
                  "pick) | vtkPointPicker %.3f ms | vtkCellPicker %.3f ms" %
                  (name, 1e3 * lo, 1e3 * t, 1e3 * firsts[0], 1e3 * firsts[1]))
            window.Finalize()
    print("times: least/median ms; %s" % closing_line(ok))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

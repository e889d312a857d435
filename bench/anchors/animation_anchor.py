#!/usr/bin/python3
"""VTK beside the animation frames of bench_animation.

The 100k family of bench_animation (20 step files, the odd ones storing their nodes shuffled and moved),
exported to a temporary folder. Each round runs two fresh processes on the core this script is pinned to,
one after the other:
- ours: bench_animation frame/model:0, one frame after the other through the steps: load_animation_frame
  and the result scene as the animation keeps it from frame to frame (scene:2: vertices moved and
  sub-faces coloured again), and, for reference, the scene built anew every frame (scene:1);
- VTK: per step the whole file read with numpy.fromfile, the node numbers, coordinates and temperatures
  sliced out and put in the order of step 0, loaded into a vtkPolyData of the boundary quadrilaterals
  built once, and coloured by a vtkPolyDataMapper through a 40-colour vtkLookupTable (MapScalars, the
  colours every draw needs); the mean over the 20 steps after a warm-up pass.
Min and median over the rounds, processor time (both sides one thread; on a shared machine the wall
time also counts the waits for the core, shown beside it). Goals: our frame at most VTK's (ratio <= 1.0)
and at least 25 frames/s at 100k; at least 3 frames/s at 1M (ours alone, three repetitions in one
process).

  /usr/bin/python3 animation_anchor.py <bench_animation> [rounds]"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from verdict import at_least, closing_line, measured, ratio_within, word  # noqa: E402


def vtk_frames(folder):
    """One VTK process: ms per frame, wall and processor time, over the family after a warm-up pass."""
    import numpy as np
    import vtk
    from vtk.util import numpy_support

    vtk.vtkSMPTools.Initialize(1)
    with open(os.path.join(folder, "family.json")) as f:
        h = json.load(f)
    n, steps = h["nodes"], h["steps"]
    faces = np.fromfile(os.path.join(folder, "faces.bin"), dtype="<i4").reshape(-1, 4).astype(np.int64) - 1
    low, high = h["scale"]

    cells = vtk.vtkCellArray()
    offsets = np.arange(0, 4 * len(faces) + 1, 4, dtype=np.int64)
    cells.SetData(numpy_support.numpy_to_vtk(offsets, deep=1, array_type=vtk.VTK_ID_TYPE),
                  numpy_support.numpy_to_vtk(faces.ravel(), deep=1, array_type=vtk.VTK_ID_TYPE))
    poly = vtk.vtkPolyData()
    points = np.zeros((n, 3), dtype=np.float32)
    values = np.zeros(n, dtype=np.float32)
    vtk_points = vtk.vtkPoints()
    vtk_points.SetData(numpy_support.numpy_to_vtk(points, deep=0))
    poly.SetPoints(vtk_points)
    poly.SetPolys(cells)
    scalars = numpy_support.numpy_to_vtk(values, deep=0)
    poly.GetPointData().SetScalars(scalars)
    lut = vtk.vtkLookupTable()
    lut.SetNumberOfTableValues(40)
    lut.SetRange(low, high)
    lut.Build()
    mapper = vtk.vtkPolyDataMapper()
    mapper.SetInputData(poly)
    mapper.SetLookupTable(lut)
    mapper.SetScalarRange(low, high)
    mapper.SetScalarModeToUsePointData()

    c0 = h["coordinates_record"] - 1
    t0 = h["temperature_record"] - 1
    k0 = h["numbers_record"] - 1

    def frame(step):
        raw = np.fromfile(os.path.join(folder, "weld_fem%d.r3d" % step), dtype="<f8")
        numbers = raw[k0:k0 + n].view("<i4")[0::2] - 1
        points[numbers] = raw[c0:c0 + 3 * n].reshape(n, 3)
        values[numbers] = np.maximum(raw[t0:t0 + n] - 273.0, 20.0)
        vtk_points.Modified()
        scalars.Modified()
        poly.Modified()
        mapper.MapScalars(1.0)

    for s in range(steps):
        frame(s)
    passes = 3
    wall, cpu = time.perf_counter(), time.process_time()
    for _ in range(passes):
        for s in range(steps):
            frame(s)
    frames = passes * steps
    print(json.dumps({"version": vtk.vtkVersion.GetVTKVersion(), "nodes": n, "faces": len(faces),
                      "wall_ms": 1000.0 * (time.perf_counter() - wall) / frames,
                      "cpu_ms": 1000.0 * (time.process_time() - cpu) / frames}))


def ours(bench, pattern, repetitions=1):
    """Our runs of the benchmarks matching `pattern`: run name -> list of (wall ms, processor ms)."""
    out = subprocess.run([bench, "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % repetitions,
                          "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("time_unit") != "ms":
            continue
        result.setdefault(b["run_name"].split("/min_time")[0], []).append((b["real_time"], b["cpu_time"]))
    return result


def least_median(xs):
    xs = [x for x in xs if measured(x)]
    return (min(xs), statistics.median(xs)) if xs else (float("nan"), float("nan"))


def ms(pair):
    return "%.1f / %.1f" % pair


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--vtk":
        vtk_frames(sys.argv[2])
        return 0
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    kept, anew, vtk_runs = [], [], []
    version = ""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, "--export", folder], check=True, capture_output=True)
        for _ in range(rounds):
            mine = ours(bench, "^frame/model:0/scene:[12]/")
            kept += mine.get("frame/model:0/scene:2", [])
            anew += mine.get("frame/model:0/scene:1", [])
            line = subprocess.run([sys.executable, os.path.abspath(__file__), "--vtk", folder], check=True,
                                  capture_output=True, text=True).stdout.strip().splitlines()[-1]
            v = json.loads(line)
            version = "VTK %s, %d nodes, %d faces" % (v["version"], v["nodes"], v["faces"])
            vtk_runs.append((v["wall_ms"], v["cpu_ms"]))
    large = ours(bench, "^frame/model:1/scene:2/", rounds).get("frame/model:1/scene:2", [])

    k_cpu, k_wall = least_median([c for _, c in kept]), least_median([w for w, _ in kept])
    a_cpu, a_wall = least_median([c for _, c in anew]), least_median([w for w, _ in anew])
    v_cpu, v_wall = least_median([c for _, c in vtk_runs]), least_median([w for w, _ in vtk_runs])
    l_cpu, l_wall = least_median([c for _, c in large]), least_median([w for w, _ in large])
    fps = 1000.0 / k_cpu[1] if measured(k_cpu[1]) else float("nan")
    fps_large = 1000.0 / l_cpu[1] if measured(l_cpu[1]) else float("nan")

    print(version + "; %d rounds; min / median ms per frame, processor time (wall beside)" % rounds)
    print("| frame | ours | VTK | ratio ours/VTK (median) | goal |")
    print("|---|---|---|---|---|")
    ok_ratio = ratio_within(k_cpu[1], v_cpu[1], 1.0)
    ratio = k_cpu[1] / v_cpu[1] if measured(k_cpu[1]) and measured(v_cpu[1]) else float("nan")
    print("| 100k, read + scene kept from the frame before | %s (wall %s) | %s (wall %s) | %.2f | <= 1.0 %s |" %
          (ms(k_cpu), ms(k_wall), ms(v_cpu), ms(v_wall), ratio, word(ok_ratio)))
    ok_fps = at_least(fps, 25.0)
    print("| 100k, frames/s (median) | %.1f | %s | | >= 25 %s |" %
          (fps, "%.1f" % (1000.0 / v_cpu[1]) if measured(v_cpu[1]) else "nan", word(ok_fps)))
    ratio_anew = a_cpu[1] / v_cpu[1] if measured(a_cpu[1]) and measured(v_cpu[1]) else float("nan")
    print("| 100k, read + scene built anew (reference) | %s (wall %s) | %s | %.2f | |" %
          (ms(a_cpu), ms(a_wall), ms(v_cpu), ratio_anew))
    ok_large = at_least(fps_large, 3.0)
    print("| 1M, read + scene kept, frames/s (median) | %.1f (%s ms, wall %s) | | | >= 3 %s |" %
          (fps_large, ms(l_cpu), ms(l_wall), word(ok_large)))
    ok = ok_ratio and ok_fps and ok_large
    print(closing_line(ok))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

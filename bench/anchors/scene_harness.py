"""The harness of the scene anchors (mesh_scene_anchor.py, result_scene_anchor.py): the arrays a scene bench
exports, VTK's points and cells of them, the cut cube with its plane and its row in the cut table, our cut
times and frame times from the bench, the frame rows beside VTK's vtkPolyDataMapper, and the run of an
anchor."""
import json
import math
import os
import statistics
import subprocess
import tempfile
import time

import numpy as np
import vtk
from vtk.util import numpy_support

from verdict import closing_line, frame_plausible, ratio_within, word


def load(folder, name):
    with open(os.path.join(folder, name + ".json")) as f:
        header = json.load(f)
    arrays = {}
    for key, a in header["arrays"].items():
        data = np.fromfile(os.path.join(folder, a["file"]), dtype=np.dtype(a["dtype"]))
        arrays[key] = data.reshape(a["shape"])
    return header, arrays


def points_of(xyz):
    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(np.ascontiguousarray(xyz, dtype=np.float32), deep=1))
    return points


def cells_of(conn, per_cell):
    cells = vtk.vtkCellArray()
    offsets = numpy_support.numpy_to_vtk(np.arange(0, per_cell * len(conn) + 1, per_cell, dtype=np.int64), deep=1,
                                         array_type=vtk.VTK_ID_TYPE)
    flat = numpy_support.numpy_to_vtk(np.ascontiguousarray(conn, dtype=np.int64).ravel(), deep=1,
                                      array_type=vtk.VTK_ID_TYPE)
    cells.SetData(offsets, flat)
    return cells


def cube_cut(header, a, values=None):
    """VTK's hexahedra and boundary quadrilaterals of an exported cube, with `values` on their points when
    given, and the cube's cutting plane."""
    grid = vtk.vtkUnstructuredGrid()
    grid.SetPoints(points_of(a["coordinates"]))
    grid.SetCells(vtk.VTK_HEXAHEDRON, cells_of(a["hexahedra"].astype(np.int64) - 1, 8))
    surface = vtk.vtkPolyData()
    surface.SetPoints(points_of(a["coordinates"]))
    surface.SetPolys(cells_of(a["faces"].astype(np.int64) - 1, 4))
    if values is not None:
        grid.GetPointData().SetScalars(values)
        surface.GetPointData().SetScalars(values)
    plane = vtk.vtkPlane()
    plane.SetOrigin(*header["plane_point"])
    plane.SetNormal(*header["plane_normal"])
    return grid, surface, plane


def cut_row(n, header, a, polygons, mine, t_cut, t_clip):
    """A cube's row of the cut table: our sections beside vtkCutter's polygons, our time against VTK's cut
    and clip together; whether its goal was met."""
    ratio = mine / (t_cut + t_clip)
    same = polygons == header["sections"]
    good = same and ratio_within(mine, t_cut + t_clip, 1.0)
    print("| cube %d | %d | %d | %d%s | %.1f | %.1f | %.1f | %.2f %s |" % (
        n, len(a["hexahedra"]), header["sections"], polygons, "" if same else " (differs)", 1000 * mine,
        1000 * t_cut, 1000 * t_clip, ratio, word(good)))
    return good


def our_cut_times(bench):
    out = subprocess.run([bench, "--benchmark_filter=cut_scene", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            n = int(b["run_name"].split("cube:")[1].split("/")[0])
            result[n] = b["real_time"] / 1000.0  # ms -> s
    return result


def frame_check(f, triangles):
    """What is wrong with our frame figures of a model, or None: every timed frame drawn whole by the
    backend (its count of frames and of the triangles handed to GL, turned-round copies of facets seen
    from both sides included), the same facet triangles as the exported scene, and times no shorter than
    drawing those triangles can take."""
    if f.get("frames", 0) <= 0 or f.get("painted") != f.get("frames"):
        return "%s of %s frames drawn" % (f.get("painted"), f.get("frames"))
    if f.get("triangles") != triangles:
        return "%s triangles drawn, %d exported" % (f.get("triangles"), triangles)
    if not f.get("shows"):
        return "the view shows nothing"
    if not (frame_plausible(f.get("first_ms"), triangles) and frame_plausible(f.get("mean_ms"), triangles)):
        return "a frame time below what drawing %d triangles takes" % triangles
    return None


def frame_rows(folder, frames):
    ok = True
    print()
    print("| frames | triangles | window | ours first ms | VTK first ms | ours mean ms | VTK mean ms | ratio mean |")
    print("|---|---|---|---|---|---|---|---|")
    for f in frames:
        header, a = load(folder, f["model"])
        triangles = len(a["triangles"])
        poly = vtk.vtkPolyData()
        poly.SetPoints(points_of(a["vertices"]))
        poly.SetPolys(cells_of(a["triangles"].astype(np.int64), 3))
        colours = numpy_support.numpy_to_vtk(np.ascontiguousarray(a["colours"]), deep=1,
                                             array_type=vtk.VTK_UNSIGNED_CHAR)
        colours.SetName("colours")
        poly.GetCellData().SetScalars(colours)
        mapper = vtk.vtkPolyDataMapper()
        mapper.SetInputData(poly)
        mapper.SetColorModeToDirectScalars()
        mapper.SetScalarModeToUseCellData()
        actor = vtk.vtkActor()
        actor.SetMapper(mapper)
        actor.GetProperty().SetInterpolationToFlat()
        renderer = vtk.vtkRenderer()
        renderer.SetBackground(1, 1, 1)
        renderer.AddActor(actor)
        window = vtk.vtkRenderWindow()
        window.SetSize(f["width"], f["height"])
        window.AddRenderer(renderer)
        camera = renderer.GetActiveCamera()
        eye, target, up = f["eye"], f["target"], f["up"]
        camera.SetFocalPoint(*target)
        camera.SetViewUp(*up)
        camera.UseHorizontalViewAngleOn()
        camera.SetViewAngle(2.0 * math.degrees(math.atan(f["horizontal_half_tangent"])))

        def render(k):
            a_ = math.radians(10.0 * k)
            dx, dy = eye[0] - target[0], eye[1] - target[1]
            camera.SetPosition(target[0] + dx * math.cos(a_) - dy * math.sin(a_),
                               target[1] + dx * math.sin(a_) + dy * math.cos(a_), eye[2])
            camera.SetViewUp(*up)
            renderer.ResetCameraClippingRange()
            window.Render()
            window.WaitForCompletion()

        t0 = time.perf_counter()
        render(0)
        first = time.perf_counter() - t0
        means = []
        for _ in range(5):
            t0 = time.perf_counter()
            for k in range(1, 37):
                render(k)
            means.append((time.perf_counter() - t0) / 36)
        mean = statistics.median(means)
        # A frame of ours that was not drawn whole, or timed faster than its triangles can be drawn, is a
        # missing figure, not a fast one; so is such a frame of VTK's.
        fault = frame_check(f, triangles)
        if fault is None and not (frame_plausible(1000 * first, triangles) and frame_plausible(1000 * mean, triangles)):
            fault = "VTK's frame time below what drawing %d triangles takes" % triangles
        ratio = f["mean_ms"] / (1000 * mean) if mean > 0 else float("nan")
        good = fault is None and ratio_within(f["mean_ms"], 1000 * mean, 1.5)
        ok = ok and good
        print("| %s | %d | %dx%d | %.1f | %.1f | %.1f | %.1f | %.2f %s%s |" % (
            f["model"], triangles, f["width"], f["height"], f["first_ms"], 1000 * first, f["mean_ms"],
            1000 * mean, ratio, word(good), "" if fault is None else " (%s)" % fault))
        window.Finalize()
    return ok


def our_frames(bench, folder):
    """Our frame figures from the bench's --frames run; None (with what it said) when it wrote none."""
    out = os.path.join(folder, "frames.json")
    run_ = subprocess.run([bench, "--frames", out], capture_output=True, text=True)
    if run_.returncode != 0:
        print("%s --frames failed (exit %d): %s" % (bench, run_.returncode, run_.stderr.strip()[-2000:]))
    if not os.path.exists(out):
        return None
    with open(out) as f:
        return json.load(f)


def run(bench, cut_rows):
    """Exports the bench's scenes, prints the cut rows and the frame rows, and says whether every goal was
    met; the exit code of the anchor."""
    print("VTK %s, numpy %s" % (vtk.vtkVersion.GetVTKVersion(), np.__version__))
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, "--export", folder], check=True)
        ok = cut_rows(folder, our_cut_times(bench))
        frames = our_frames(bench, folder)
        if not frames:
            print()
            print("frames: no figures of ours, goal missed")
            ok = False
        else:
            ok = frame_rows(folder, frames) and ok
    print()
    print(closing_line(ok))
    return 0 if ok else 1

#!/usr/bin/python3
"""VTK drawing the same preview triangles as bench's surface_frames (run that first: it leaves them
in $TMPDIR/kalven_bench_surfaces): vtkPolyData with unsigned-char cell colours, vtkPolyDataMapper, flat
shading, back faces culled, a 1024 x 768 render window, and the same 36-step turn of the camera.
Time to the first frame and the mean and median frame time after it. Run under Xvfb with
LIBGL_ALWAYS_SOFTWARE=1, like surface_frames, so that both use the same rasterizer.
Needs python3-vtk9 and python3-numpy. Usage: xvfb-run -a /usr/bin/python3 surface_frames_anchor.py"""
import math
import os
import statistics
import tempfile
import time

import numpy as np
import vtk
from vtk.util import numpy_support

folder = os.path.join(tempfile.gettempdir(), "kalven_bench_surfaces")


def main():
    w, h, steps, distance = open(os.path.join(folder, "frames_view.txt")).read().split()
    w, h, steps, distance = int(w), int(h), int(steps), float(distance)
    pts = np.fromfile(os.path.join(folder, "frames_points.f32"), dtype=np.float32).reshape(-1, 3)
    tri = np.fromfile(os.path.join(folder, "frames_triangles.i32"), dtype=np.int32).reshape(-1, 3)
    rgb = np.fromfile(os.path.join(folder, "frames_colours.u8"), dtype=np.uint8).reshape(-1, 3)

    poly = vtk.vtkPolyData()
    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(pts, deep=1))
    poly.SetPoints(points)
    cells = vtk.vtkCellArray()
    offsets = numpy_support.numpy_to_vtk(np.arange(0, 3 * len(tri) + 1, 3, dtype=np.int64), deep=1,
                                         array_type=vtk.VTK_ID_TYPE)
    conn = numpy_support.numpy_to_vtk(tri.ravel().astype(np.int64), deep=1, array_type=vtk.VTK_ID_TYPE)
    cells.SetData(offsets, conn)
    poly.SetPolys(cells)
    colours = numpy_support.numpy_to_vtk(rgb, deep=1, array_type=vtk.VTK_UNSIGNED_CHAR)
    colours.SetName("colours")
    poly.GetCellData().SetScalars(colours)

    mapper = vtk.vtkPolyDataMapper()
    mapper.SetInputData(poly)
    mapper.SetColorModeToDirectScalars()
    mapper.SetScalarModeToUseCellData()
    actor = vtk.vtkActor()
    actor.SetMapper(mapper)
    actor.GetProperty().SetInterpolationToFlat()
    actor.GetProperty().BackfaceCullingOn()
    renderer = vtk.vtkRenderer()
    renderer.SetBackground(1, 1, 1)
    renderer.AddActor(actor)
    window = vtk.vtkRenderWindow()
    window.SetSize(w, h)
    window.AddRenderer(renderer)
    camera = renderer.GetActiveCamera()
    camera.SetFocalPoint(0, 0, 0)
    camera.SetViewUp(0, 0, 1)
    camera.SetViewAngle(2 * math.degrees(math.atan(1 / 6)) * h / w)

    def place(k):
        a, up = math.radians(10 * k), math.radians(30)
        camera.SetPosition(distance * math.cos(up) * math.cos(a), distance * math.cos(up) * math.sin(a),
                           distance * math.sin(up))
        renderer.ResetCameraClippingRange()

    times = []
    for k in range(steps + 1):
        t = time.perf_counter()
        place(k)
        window.Render()
        window.WaitForCompletion()
        times.append((time.perf_counter() - t) * 1000)
    first = times.pop(0)
    renderer_name = window.ReportCapabilities().split("OpenGL renderer string:")[-1].splitlines()[0].strip()
    print(f"VTK {vtk.vtkVersion.GetVTKVersion()} ({renderer_name}), {len(tri)} triangles, {w}x{h}:")
    print(f"  first frame {first:.1f} ms, {steps}-step turn: mean {statistics.mean(times):.1f} ms, "
          f"median {statistics.median(times):.1f} ms")


if __name__ == "__main__":
    main()

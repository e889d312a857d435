#!/usr/bin/python3
"""VTK beside the result scene of bench_result_scene.

Cut: vtkCutter (triangles off) on the hexahedra of the cubes n = 50 and 100 with the same oblique plane and
the same nodal field, followed by vtkBandedPolyDataContourFilter with 40 bands over the same scale, plus
vtkClipPolyData and the same banded filter on the boundary quadrilaterals, against our cut mode (all faces
clipped and coloured in 4 x 4 sub-faces, all sections walked, subdivided and coloured). Our section count
must equal vtkCutter's polygon count; goal: our time no more than VTK's four filters together.

Frames: the drawn result scene of the two-sheet models of about 12k and 100k elements as triangles with
unsigned-char cell colours, vtkPolyDataMapper, against our Qt backend (first frame and the mean over a
36-step rotation); goal: ours within 1.5x of VTK's.

Medians of 5 after a warm-up, one thread. Needs python3-vtk9 and python3-numpy, and an X display with
Mesa's software renderer, for example:
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1600x1200x24" /usr/bin/python3 result_scene_anchor.py \\
      <bench_result_scene>"""
import os
import sys

import numpy as np
import vtk
from vtk.util import numpy_support

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from verdict import ratio_within, word  # noqa: E402
from scene_harness import cells_of, load, points_of, run  # noqa: E402
from timing import median_time  # noqa: E402


def banded(source, low, high):
    f = vtk.vtkBandedPolyDataContourFilter()
    f.SetInputConnection(source.GetOutputPort())
    f.GenerateValues(41, low, high)  # 41 edges: 40 bands
    f.SetScalarModeToIndex()
    return f


def cut_rows(folder, ours):
    ok = True
    print("| cut | elements | our sections | vtkCutter polygons | ours ms | cutter + bands ms | clip + bands ms | "
          "ratio ours / VTK |")
    print("|---|---|---|---|---|---|---|---|")
    for n in (50, 100):
        header, a = load(folder, "cube_%d" % n)
        low, high = header["scale"]
        values = numpy_support.numpy_to_vtk(np.ascontiguousarray(a["values"].ravel(), dtype=np.float32), deep=1)
        values.SetName("field")
        grid = vtk.vtkUnstructuredGrid()
        grid.SetPoints(points_of(a["coordinates"]))
        grid.SetCells(vtk.VTK_HEXAHEDRON, cells_of(a["hexahedra"].astype(np.int64) - 1, 8))
        grid.GetPointData().SetScalars(values)
        plane = vtk.vtkPlane()
        plane.SetOrigin(*header["plane_point"])
        plane.SetNormal(*header["plane_normal"])
        cutter = vtk.vtkCutter()
        cutter.SetInputData(grid)
        cutter.SetCutFunction(plane)
        cutter.GenerateTrianglesOff()
        cut_bands = banded(cutter, low, high)
        t_cut = median_time(lambda: (cutter.Modified(), cut_bands.Update()))
        polygons = cutter.GetOutput().GetNumberOfPolys()

        surface = vtk.vtkPolyData()
        surface.SetPoints(points_of(a["coordinates"]))
        surface.SetPolys(cells_of(a["faces"].astype(np.int64) - 1, 4))
        surface.GetPointData().SetScalars(values)
        clip = vtk.vtkClipPolyData()
        clip.SetInputData(surface)
        clip.SetClipFunction(plane)
        clip.InsideOutOn()  # keep the side with d <= 0, as our cut does
        clip_bands = banded(clip, low, high)
        t_clip = median_time(lambda: (clip.Modified(), clip_bands.Update()))

        mine = ours.get(n, float("nan"))
        ratio = mine / (t_cut + t_clip)
        same = polygons == header["sections"]
        good = same and ratio_within(mine, t_cut + t_clip, 1.0)
        ok = ok and good
        print("| cube %d | %d | %d | %d%s | %.1f | %.1f | %.1f | %.2f %s |" % (
            n, len(a["hexahedra"]), header["sections"], polygons, "" if same else " (differs)", 1000 * mine,
            1000 * t_cut, 1000 * t_clip, ratio, word(good)))
    return ok


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    return run(sys.argv[1], cut_rows)


if __name__ == "__main__":
    sys.exit(main())

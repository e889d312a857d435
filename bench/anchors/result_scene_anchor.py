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
from scene_harness import cube_cut, cut_row, load, run  # noqa: E402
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
        grid, surface, plane = cube_cut(header, a, values)
        cutter = vtk.vtkCutter()
        cutter.SetInputData(grid)
        cutter.SetCutFunction(plane)
        cutter.GenerateTrianglesOff()
        cut_bands = banded(cutter, low, high)
        t_cut = median_time(lambda: (cutter.Modified(), cut_bands.Update()))
        polygons = cutter.GetOutput().GetNumberOfPolys()

        clip = vtk.vtkClipPolyData()
        clip.SetInputData(surface)
        clip.SetClipFunction(plane)
        clip.InsideOutOn()  # keep the side with d <= 0, as our cut does
        clip_bands = banded(clip, low, high)
        t_clip = median_time(lambda: (clip.Modified(), clip_bands.Update()))

        ok = cut_row(n, header, a, polygons, ours.get(n, float("nan")), t_cut, t_clip) and ok
    return ok


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    return run(sys.argv[1], cut_rows)


if __name__ == "__main__":
    sys.exit(main())

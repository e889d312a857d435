#!/usr/bin/python3
"""VTK beside the result mesh scene of bench_view_mesh_scene.

Cut: vtkCutter (triangles off) on the hexahedra of the cubes n = 50 and 100 with the same oblique plane,
plus vtkClipPolyData on their boundary quadrilaterals, against our cut mode (all faces clipped and all
sections built). Our section count must equal vtkCutter's polygon count; goal: our time no more than
VTK's cutter and clip together.

Frames: the drawn scene of the two-sheet models of about 100k and 1M elements as the same triangles with
unsigned-char cell colours, vtkPolyDataMapper, flat shading, in a window of our view's size with the same
eye, target, up and view angle: the first frame and the mean of a 36-step rotation (10 degrees about the
vertical through the target), each rendered and finished. Goal: ours within 1.5x of VTK's.

Medians of 5 after a warm-up, one thread. Needs python3-vtk9 and python3-numpy, and an X display with
Mesa's software renderer, for example:
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1600x1200x24" /usr/bin/python3 mesh_scene_anchor.py \\
      <bench_view_mesh_scene>"""
import os
import sys

import vtk

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_harness import cube_cut, cut_row, load, run  # noqa: E402
from timing import median_time  # noqa: E402


def cut_rows(folder, ours):
    ok = True
    print("| cut | elements | our sections | vtkCutter polygons | ours ms | vtkCutter ms | vtkClipPolyData ms | "
          "ratio ours / (cutter + clip) |")
    print("|---|---|---|---|---|---|---|---|")
    for n in (50, 100):
        header, a = load(folder, "cube_%d" % n)
        grid, surface, plane = cube_cut(header, a)
        cutter = vtk.vtkCutter()
        cutter.SetInputData(grid)
        cutter.SetCutFunction(plane)
        cutter.GenerateTrianglesOff()
        t_cut = median_time(lambda: (cutter.Modified(), cutter.Update()))
        polygons = cutter.GetOutput().GetNumberOfPolys()

        clip = vtk.vtkClipPolyData()
        clip.SetInputData(surface)
        clip.SetClipFunction(plane)
        clip.InsideOutOn()  # keep the side with d <= 0, as our cut does
        t_clip = median_time(lambda: (clip.Modified(), clip.Update()))

        ok = cut_row(n, header, a, polygons, ours.get(n, float("nan")), t_cut, t_clip) and ok
    return ok


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    return run(sys.argv[1], cut_rows)


if __name__ == "__main__":
    sys.exit(main())

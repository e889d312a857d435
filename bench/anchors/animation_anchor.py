#!/usr/bin/python3
"""VTK beside the animation frames of bench_animation.

Per step of the exported 100k family (20 step files, the odd ones storing their nodes shuffled): the whole
file read with numpy.fromfile, the node numbers, coordinates and temperatures sliced out and put in the
order of step 0, loaded into a vtkPolyData of the boundary quadrilaterals built once, and coloured by a
vtkPolyDataMapper through a 40-colour vtkLookupTable (MapScalars, the colours every draw needs). Against
our frame: load_animation_frame + draw_result_scene into the kit's scene (bench_animation frame/model:0/
scene:1). Goal: ours at least as fast. One thread, median of 5 rounds over the 20 steps after a warm-up.

  bench_animation --export <folder>
  /usr/bin/python3 animation_anchor.py <folder>"""
import json
import os
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support


def main(folder):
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
    rounds = []
    for _ in range(5):
        start = time.perf_counter()
        for s in range(steps):
            frame(s)
        rounds.append((time.perf_counter() - start) / steps)
    ms = 1000.0 * sorted(rounds)[2]
    print("| VTK %s | nodes | faces | ms per frame | frames/s |" % vtk.vtkVersion.GetVTKVersion())
    print("|---|---|---|---|---|")
    print("| numpy.fromfile + vtkPolyData + 40-colour vtkLookupTable | %d | %d | %.1f | %.1f |" %
          (n, len(faces), ms, 1000.0 / ms))


if __name__ == "__main__":
    main(sys.argv[1])

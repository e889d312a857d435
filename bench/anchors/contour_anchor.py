#!/usr/bin/python3
"""VTK beside bench_contour.

Colours: vtkLookupTable with the 40 colours of the colour scheme over the same range, the below- and
above-range colours of the scheme, MapScalars on the same 10M float32 values. Goal: ours no slower (ratio <= 1.0).

Sections: vtkCutter (triangles off) on the hexahedra of the cube n = 100 with the nodal field as point
scalars and the same oblique plane, followed by vtkBandedPolyDataContourFilter with 40 bands, against our
walk and subdivided sections at resolution 4. Goal: ours no slower than VTK.

Medians of 5 after a warm-up, one thread (VTK's SMP tools limited to 1; run under taskset -c 3). Needs
python3-vtk9 and python3-numpy:
  taskset -c 3 /usr/bin/python3 contour_anchor.py <bench_contour>"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
import vtk
from vtk.util import numpy_support

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timing import median_time  # noqa: E402
from verdict import closing_line, ratio_within, word  # noqa: E402


def ours(bench, env=None):
    out = subprocess.run([bench, "--benchmark_filter=colours/|colours_table/|sections/resolution:4",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                          "--benchmark_format=json"],
                         check=True, capture_output=True, text=True, env=env).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            result[b["run_name"]] = b["real_time"] / 1000.0  # ms -> s
    return result


def lookup_table(colours, lo, hi, below, above):
    lut = vtk.vtkLookupTable()
    lut.SetNumberOfTableValues(len(colours))
    lut.SetTableRange(lo, hi)
    for i, (r, g, b) in enumerate(colours):
        lut.SetTableValue(i, r / 255.0, g / 255.0, b / 255.0, 1.0)
    lut.SetBelowRangeColor(below[0] / 255.0, below[1] / 255.0, below[2] / 255.0, 1.0)
    lut.SetAboveRangeColor(above[0] / 255.0, above[1] / 255.0, above[2] / 255.0, 1.0)
    lut.UseBelowRangeColorOn()
    lut.UseAboveRangeColorOn()
    return lut


def main():
    bench = sys.argv[1]
    vtk.vtkSMPTools.Initialize(1)
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, "--export", folder], check=True)
        with open(os.path.join(folder, "contour.json")) as f:
            h = json.load(f)
        values = np.fromfile(os.path.join(folder, "values.f32"), dtype="<f4")
        colours = np.fromfile(os.path.join(folder, "colours.u8"), dtype=np.uint8).reshape(-1, 3)
        points = np.fromfile(os.path.join(folder, "points.f32"), dtype="<f4").reshape(-1, 3)
        hexahedra = np.fromfile(os.path.join(folder, "hexahedra.i32"), dtype="<i4").reshape(-1, 8)
        field = np.fromfile(os.path.join(folder, "field.f32"), dtype="<f4")

    # Colours.
    lut = lookup_table(colours.tolist(), h["min"], h["max"], h["below"], h["above"])
    scalars = numpy_support.numpy_to_vtk(values, deep=1)
    mapped = []
    t_lut = median_time(lambda: mapped.append(lut.MapScalars(scalars, vtk.VTK_COLOR_MODE_MAP_SCALARS, -1)))

    # Sections.
    grid = vtk.vtkUnstructuredGrid()
    pts = vtk.vtkPoints()
    pts.SetData(numpy_support.numpy_to_vtk(np.ascontiguousarray(points), deep=1))
    grid.SetPoints(pts)
    cells = vtk.vtkCellArray()
    offsets = numpy_support.numpy_to_vtk(np.arange(0, 8 * len(hexahedra) + 1, 8, dtype=np.int64), deep=1,
                                         array_type=vtk.VTK_ID_TYPE)
    flat = numpy_support.numpy_to_vtk(hexahedra.astype(np.int64).ravel(), deep=1, array_type=vtk.VTK_ID_TYPE)
    cells.SetData(offsets, flat)
    grid.SetCells(vtk.VTK_HEXAHEDRON, cells)
    grid.GetPointData().SetScalars(numpy_support.numpy_to_vtk(field, deep=1))
    plane = vtk.vtkPlane()
    plane.SetOrigin(*h["plane_point"])
    plane.SetNormal(*h["plane_normal"])
    cutter = vtk.vtkCutter()
    cutter.SetCutFunction(plane)
    cutter.SetInputData(grid)
    cutter.GenerateTrianglesOff()
    banded = vtk.vtkBandedPolyDataContourFilter()
    banded.SetInputConnection(cutter.GetOutputPort())
    banded.GenerateValues(41, h["min"], h["max"])

    def run_sections():
        cutter.Modified()
        banded.Update()

    t_cut = median_time(run_sections)
    polygons = cutter.GetOutput().GetNumberOfCells()
    bands = banded.GetOutput().GetNumberOfCells()

    mine = ours(bench)
    n = len(values)
    print(f"VTK {vtk.vtkVersion.GetVTKVersion()}, numpy {np.__version__}")
    print("| operation | ours | VTK | ratio ours/VTK | goal |")
    print("|---|---|---|---|---|")
    ok = True
    for bands_n in (40, 10):
        # One value at a time (contour_rgb), and as the result scene colours them (the bucket table).
        t = mine.get(f"colours/bands:{bands_n}", float("nan"))
        print(f"| colours of {n} values, {bands_n} bands, one at a time | {t * 1e9 / n:.2f} ns/value | "
              f"{t_lut * 1e9 / n:.2f} ns/value (lookup table, 40 colours) | {t / t_lut:.2f} | |")
        t = mine.get(f"colours_table/bands:{bands_n}", float("nan"))
        good = ratio_within(t, t_lut, 1.0)
        ok = ok and good
        print(f"| colours of {n} values, {bands_n} bands, as the scene does | {t * 1e9 / n:.2f} ns/value | "
              f"{t_lut * 1e9 / n:.2f} ns/value (lookup table, 40 colours) | {t / t_lut:.2f} | <= 1.0 {word(good)} |")
    t4 = mine.get("sections/resolution:4/iterations:3", float("nan"))
    good = ratio_within(t4, t_cut, 1.0)
    ok = ok and good
    print(f"| cube 100 cut, resolution 4 | {t4 * 1e3:.1f} ms | {t_cut * 1e3:.1f} ms "
          f"(cutter {polygons} polygons + banded filter {bands} cells) | {t4 / t_cut:.2f} | <= 1.0 {word(good)} |")
    print()
    print(closing_line(ok))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

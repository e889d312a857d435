"""Anchors beside bench_result_step: the first open of a result step against VTK, and the warm decode
against numpy.

First open (goal: ours / VTK <= 1.0, and our peak resident size no more than the file's size). For the
steps of cube 46 (97k elements) and 100 (1M elements), each round three fresh processes pinned to the
core this script runs on, one after the other:
- ours: `bench_result_step --first-open step.r3d 3`, the program's whole load (every block decoded into
  the step, the derived values, the object numbering and the boundary faces) into fresh memory, then
  three reopens into the arrays of the step on show;
- VTK, twice: the same step as an unstructured-grid file (step.vtu beside it, raw appended data, the
  arrays the step holds: points, hexahedra, object numbers and every nodal quantity as float32), read
  by vtkXMLUnstructuredGridReader and put through vtkDataSetSurfaceFilter in one process and through
  vtkGeometryFilter in the other, once and then three times more with the grid before still held (as a
  viewer holds the step on show).
Min and median over the rounds of the first open and of the reopens, and each process's peak resident
size (the process's own size before the first read beside it). The goal is judged against the faster
of the two VTK filters.

Warm decode: for every step_<n>.r3d, numpy.fromfile(path, '<f8') and then the blocks the step reader
decodes, taken as the same slices: reals with .astype(float32), integers as the low halves of their
records; the list of blocks (start record, records, kind, name) is the .blocks file beside each step.

Run with the system python3 (python3-numpy, python3-vtk9):

    /usr/bin/python3 bench/anchors/result_step_anchor.py build-bench/bench/bench_result_step [rounds] [folder]
"""
import glob
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from verdict import measured, ratio_within, word, closing_line  # noqa: E402

SIZES = (46, 100)
REOPENS = 3


def blocks_of(path):
    out = []
    with open(path + ".blocks") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3:
                out.append((int(parts[0]), int(parts[1]), parts[2], parts[3] if len(parts) > 3 else ""))
    return out


def read_step(path, blocks):
    a = np.fromfile(path, "<f8")
    ints = a.view("<i4")
    out = []
    for start, count, kind, _ in blocks:
        if kind == "r":
            out.append(a[start - 1:start - 1 + count].astype(np.float32))
        else:
            out.append(ints[2 * (start - 1):2 * (start - 1 + count):2].copy())
    return out


def best(f, repeat):
    times = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        f()
        times.append(time.perf_counter() - t0)
    return min(times)


# ---- the step as an unstructured-grid file -------------------------------------------------------------

def write_vtu(r3d, vtu):
    import vtk
    from vtk.util import numpy_support as ns
    a = np.memmap(r3d, dtype="<f8", mode="r")
    ints = a.view("<i4")
    blocks = {name: (start, count) for start, count, _, name in blocks_of(r3d)}

    def reals(name, components=1, component_major=False):
        start, count = blocks[name]
        v = np.asarray(a[start - 1:start - 1 + count], dtype=np.float32)
        if components == 1:
            return v
        return v.reshape(components, -1).T.copy() if component_major else v.reshape(-1, components)

    def integers(name, components=1):
        start, count = blocks[name]
        v = np.array(ints[2 * (start - 1):2 * (start - 1 + count):2], dtype=np.int32)
        return v if components == 1 else v.reshape(-1, components)

    grid = vtk.vtkUnstructuredGrid()
    points = vtk.vtkPoints()
    points.SetData(ns.numpy_to_vtk(reals("coordinates", 3), deep=1))
    grid.SetPoints(points)
    conn = integers("connectivity", 8).astype(np.int64) - 1
    cells = vtk.vtkCellArray()
    offsets = np.arange(0, conn.size + 1, 8, dtype=np.int64)
    cells.SetData(ns.numpy_to_vtk(offsets, deep=1, array_type=vtk.VTK_ID_TYPE),
                  ns.numpy_to_vtk(conn.ravel(), deep=1, array_type=vtk.VTK_ID_TYPE))
    grid.SetCells(vtk.VTK_HEXAHEDRON, cells)

    def add(data, name, values):
        arr = ns.numpy_to_vtk(values, deep=1)
        arr.SetName(name)
        data.AddArray(arr)

    add(grid.GetCellData(), "object", integers("objects"))
    pd = grid.GetPointData()
    add(pd, "velocity", reals("velocity", 3))
    add(pd, "force", reals("force", 3))
    start, count = blocks["relative_density"]
    d = 1.0 - np.asarray(a[start - 1:start - 1 + count])
    add(pd, "damage", np.where(d < 0.015, 0.0, d).astype(np.float32))
    add(pd, "strain_rate", reals("strain_rate", 8, True))
    add(pd, "strain", reals("strain", 7, True))
    add(pd, "stress", reals("stress", 8, True))
    for name in ("peak_temperature", "temperature", "current_density"):
        add(pd, name, reals(name))
    start, count = blocks["metallurgy"]
    n = count // 10
    for m in range(10):
        add(pd, f"metallurgy_{m + 1}", np.asarray(a[start - 1 + m * n:start - 1 + (m + 1) * n], dtype=np.float32))
    if blocks.get("node_pairs", (0, 0))[1] > 0:
        add(pd, "node_pairs", integers("node_pairs", 2))
    if blocks.get("node_values", (0, 0))[1] > 0:
        add(pd, "node_code", integers("node_values"))
    w = vtk.vtkXMLUnstructuredGridWriter()
    w.SetFileName(vtu + ".part")
    w.SetInputData(grid)
    w.SetDataModeToAppended()
    w.EncodeAppendedDataOff()
    w.SetCompressorTypeToNone()
    w.SetHeaderTypeToUInt64()
    if not w.Write():
        raise RuntimeError("cannot write " + vtu)
    os.replace(vtu + ".part", vtu)


def peak_resident_kib():
    """VmHWM: the process's own peak, not the one inherited from the process that started it."""
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


FILTERS = ("vtkDataSetSurfaceFilter", "vtkGeometryFilter")


def vtk_once(vtu, reopens, filter_name):
    """One process: the first read and surface of the file, then `reopens` more with the grid before held."""
    import vtk
    vtk.vtkSMPTools.Initialize(1)
    surface_filter = getattr(vtk, filter_name)
    before = peak_resident_kib()
    times, held, first = [], None, 0
    for k in range(1 + reopens):
        t0 = time.perf_counter()
        reader = vtk.vtkXMLUnstructuredGridReader()
        reader.SetFileName(vtu)
        surface = surface_filter()
        surface.SetInputConnection(reader.GetOutputPort())
        surface.Update()
        times.append((time.perf_counter() - t0) * 1e3)
        if k == 0:
            first = peak_resident_kib()
        faces = surface.GetOutput().GetNumberOfCells()
        held = (reader, surface)  # the grid on show until the next one is read
    print(json.dumps({"load_ms": times, "peak_kib_before": before, "peak_kib_first": first,
                      "peak_kib_all": peak_resident_kib(),
                      "faces": faces, "held": held is not None}))
    return 0


# ---- rounds ------------------------------------------------------------------------------------------

def run_json(cmd):
    p = subprocess.run(cmd, check=True, capture_output=True, text=True)
    return json.loads(p.stdout.strip().splitlines()[-1])


def mm(values):
    return (min(values), statistics.median(values)) if values else (float("nan"), float("nan"))


def first_open_rows(bench, rounds):
    ok = True
    print(f"First open of a result step, fresh processes pinned to one core, {rounds} rounds, "
          "load %.1f %.1f %.1f" % os.getloadavg())
    for n in SIZES:
        r3d = subprocess.run([bench, "--write-step", str(n)], check=True, capture_output=True,
                             text=True).stdout.strip()
        vtu = r3d[:-4] + ".vtu"
        if not os.path.exists(vtu) or os.path.getmtime(vtu) < os.path.getmtime(r3d):
            subprocess.run([sys.executable, os.path.abspath(__file__), "--write-vtu", r3d, vtu], check=True)
        anchor = [sys.executable, os.path.abspath(__file__), "--vtk-once", vtu]
        ours, theirs = [], {name: [] for name in FILTERS}
        # One read of each before the rounds, so both files are in the page cache.
        run_json([bench, "--first-open", r3d, "0"])
        run_json(anchor + ["0", FILTERS[0]])
        for _ in range(rounds):
            ours.append(run_json([bench, "--first-open", r3d, str(REOPENS)]))
            for name in FILTERS:
                theirs[name].append(run_json(anchor + [str(REOPENS), name]))
        size = os.path.getsize(r3d) / 2 ** 20
        elements = ours[0]["elements"] if ours else 0
        print(f"  cube {n}: {elements} elements, step file {size:.0f} MiB, .vtu {os.path.getsize(vtu) / 2 ** 20:.0f} MiB"
              "   (ms: min / median; resident MiB: peak after the first open, before it, after the reopens)")
        rows = [("ours", ours)] + [(f"VTK reader + {name}", theirs[name]) for name in FILTERS]
        figures = {}
        for label, runs in rows:
            first = mm([r["load_ms"][0] for r in runs])
            again = mm([t for r in runs for t in r["load_ms"][1:]])
            rss = (max(r["peak_kib_first"] for r in runs) / 1024, min(r["peak_kib_before"] for r in runs) / 1024,
                   max(r["peak_kib_all"] for r in runs) / 1024)
            figures[label] = (first, again, rss)
            print(f"    {label:34s} first open {first[0]:8.1f} / {first[1]:8.1f}   reopen {again[0]:8.1f} / "
                  f"{again[1]:8.1f}   resident {rss[0]:5.0f} ({rss[1]:.0f}) {rss[2]:5.0f}")
        (first_o, again_o, rss_o), vtk_rows = figures["ours"], [figures[label] for label, _ in rows[1:]]
        first_v = min(f[0][1] for f in vtk_rows)
        again_v = min(f[1][1] for f in vtk_rows)
        first_ok = ratio_within(first_o[1], first_v, 1.0)
        ratio = first_o[1] / first_v if measured(first_v) else float("nan")
        print(f"    first open: ours / the faster VTK (medians) {ratio:.2f}, goal <= 1.0: {word(first_ok)}")
        print(f"    reopen:     ours / the faster VTK (medians) "
              f"{again_o[1] / again_v if measured(again_v) else float('nan'):.2f}")
        rss_ok = measured(rss_o[0]) and rss_o[0] <= size
        print(f"    resident after the first open {rss_o[0]:.0f} MiB, goal <= the file's {size:.0f} MiB: {word(rss_ok)}")
        ok = ok and first_ok and rss_ok
    return ok


def decode_rows(folder):
    print("Warm decode beside numpy")
    for path in sorted(glob.glob(os.path.join(folder, "step_*.r3d")), key=os.path.getsize):
        if not os.path.exists(path + ".blocks"):
            continue
        blocks = blocks_of(path)
        size = os.path.getsize(path)
        read_step(path, blocks)  # warm
        t = best(lambda: read_step(path, blocks), 5 if size < 2e8 else 2)
        print(f"  numpy fromfile + slices  {os.path.basename(path):16s} {size / 1e6:8.1f} MB  {t * 1e3:8.1f} ms  "
              f"{size / t / 1e6:8.1f} MB/s")


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--write-vtu":
        write_vtu(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) >= 3 and sys.argv[1] == "--vtk-once":
        return vtk_once(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else REOPENS,
                        sys.argv[4] if len(sys.argv) > 4 else FILTERS[0])
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    folder = sys.argv[3] if len(sys.argv) > 3 else os.path.join(tempfile.gettempdir(), "kalven_bench_result_step")
    ok = first_open_rows(bench, rounds)
    decode_rows(folder)
    print(closing_line(ok))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

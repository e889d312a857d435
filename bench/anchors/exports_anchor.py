"""Anchor beside bench_exports: other writers putting the same mesh and nodal values out as text.

Reads the GiD pair the benchmark left in its folder (block_fem12.post.msh and .post.res: the block
n = 45 with two tools), so every writer gets the very same numbers, then times, warm and on one core:

- numpy.savetxt of the 14 result blocks (the node number and the block's values, fmt "%12.4E") and of
  the coordinates and the elements: the same values in a plain table;
- meshio.write of the mesh (hexahedra and the tools' triangles) with the 14 results as point data (one
  field per component, as gmsh takes them), as gmsh 2.2 ASCII; and of the mesh alone as Abaqus .inp.

Each writer's rate counts the bytes it writes. CPU time (time.process_time) is given beside the
wall-clock time, since the machine is shared. Run with the system python3 after the benchmark:

    /usr/bin/python3 bench/anchors/exports_anchor.py [folder]
"""
import os
import sys
import tempfile
import time

import numpy as np

try:
    import meshio
except ImportError:
    meshio = None


def timed(fn, repeat=3):
    best_wall = best_cpu = float("inf")
    for _ in range(repeat):
        w, c = time.perf_counter(), time.process_time()
        fn()
        best_wall = min(best_wall, time.perf_counter() - w)
        best_cpu = min(best_cpu, time.process_time() - c)
    return best_wall, best_cpu


def read_pair(stem):
    """The mesh, the tools and the 14 blocks of values as arrays (not timed)."""
    with open(stem + "post.msh") as f:
        lines = f.read().split("\n")
    points, hexahedra, tools, k = [], [], [], 0
    while k < len(lines):
        line = lines[k].strip()
        k += 1
        if line == "coordinates":
            block = []
            while lines[k].strip() != "end coordinates":
                block.append([float(v) for v in lines[k].split()[1:4]])
                k += 1
            if not points:
                points = block
            else:
                tools.append([block, []])
        elif line == "elements":
            while lines[k].strip() != "end elements":
                v = [int(x) for x in lines[k].split()]
                if tools:
                    tools[-1][1].append(v[1:4])
                else:
                    hexahedra.append(v[1:9])
                k += 1
    with open(stem + "post.res", newline="") as f:
        text = f.read()
    blocks = []
    for part in text.split("\r\n Values\r\n")[1:]:
        rows = part.split(" End Values")[0].split("\r\n")
        n = len(points)
        values = np.array([r.split()[1:] for r in rows[:n]], dtype=np.float64)
        blocks.append(values)
    names = [line.split('"')[1] for line in text.split("\r\n") if line.startswith(" Result ")]
    return np.array(points), np.array(hexahedra) - 1, tools, dict(zip(names, blocks))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.gettempdir(), "kalven_bench_exports")
    stem = os.path.join(folder, "block_fem12.")
    ours = os.path.getsize(stem + "post.msh") + os.path.getsize(stem + "post.res")
    points, hexahedra, tools, results = read_pair(stem)
    n = len(points)
    print(f"nodes {n}, elements {len(hexahedra)}, tools {len(tools)}, our pair {ours / 1e6:.1f} MB")
    print(f"numpy {np.__version__}" + (f", meshio {meshio.__version__}" if meshio else ", no meshio"))

    ids = np.arange(1, n + 1)
    table = os.path.join(folder, "anchor_savetxt.txt")

    def savetxt():
        with open(table, "wb") as f:
            np.savetxt(f, np.column_stack([ids, points]), fmt=["%7d"] + ["%12.4E"] * 3)
            np.savetxt(f, np.column_stack([np.arange(1, len(hexahedra) + 1), hexahedra + 1]), fmt="%7d")
            for values in results.values():
                np.savetxt(f, np.column_stack([ids, values]), fmt=["%7d"] + ["%12.4E"] * values.shape[1])

    wall, cpu = timed(savetxt)
    size = os.path.getsize(table)
    print(f"numpy savetxt: {size / 1e6:.1f} MB  wall {wall * 1e3:.0f} ms  cpu {cpu * 1e3:.0f} ms"
          f"  ({size / cpu / 1e6:.0f} MB/s of CPU time)")

    if meshio is None:
        return
    all_points = np.vstack([points] + [np.array(t[0]) for t in tools])
    cells = [("hexahedron", hexahedra)]
    offset = n
    for t in tools:
        cells.append(("triangle", np.array(t[1]) - 1 + offset))
        offset += len(t[0])
    extra = len(all_points) - n
    # Gmsh takes fields of 1, 3 or 9 components: the 4 of a vector and the 6 of a matrix go one by one.
    point_data = {}
    for name, v in results.items():
        v = np.vstack([v, np.zeros((extra, v.shape[1]))])
        for c in range(v.shape[1]):
            point_data[f"{name.replace(' ', '_')}_{c + 1}" if v.shape[1] > 1 else name.replace(" ", "_")] = v[:, c]
    with_data = meshio.Mesh(all_points, cells, point_data=point_data)
    mesh_only = meshio.Mesh(all_points, cells)
    for label, mesh, path, kw in (
        ("meshio gmsh 2.2 ASCII, mesh and point data", with_data, "anchor.msh", {"file_format": "gmsh22",
                                                                                  "binary": False}),
        ("meshio Abaqus .inp, mesh only", mesh_only, "anchor.inp", {}),
    ):
        target = os.path.join(folder, path)
        wall, cpu = timed(lambda: meshio.write(target, mesh, **kw), repeat=2)
        size = os.path.getsize(target)
        print(f"{label}: {size / 1e6:.1f} MB  wall {wall * 1e3:.0f} ms  cpu {cpu * 1e3:.0f} ms"
              f"  ({size / cpu / 1e6:.0f} MB/s of CPU time)")


if __name__ == "__main__":
    main()

# Writes a small hexahedral block with meshio in its three bulk-data forms and dumps meshio's own
# reading of each file, for the bulk-data reader's cross-check. Exits 77 when meshio is missing.
import sys

try:
    import meshio
    import numpy as np
except ImportError:
    sys.exit(77)

folder = sys.argv[1]
nx, ny, nz = 3, 2, 2
points = np.array([[0.37 * i, 1.25e-4 * j - 2.5, -1.5e3 + 11.0 * k]
                   for k in range(nz + 1) for j in range(ny + 1) for i in range(nx + 1)])
def node(i, j, k):
    return (k * (ny + 1) + j) * (nx + 1) + i
hexes = [[node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
          node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)]
         for k in range(nz) for j in range(ny) for i in range(nx)]
mesh = meshio.Mesh(points, [("hexahedron", np.array(hexes))])
# meshio writes free-field cells only in the small fixed form, so the free file mixes the two.
forms = {"small": ("fixed-small", "fixed-small"), "large": ("fixed-large", "fixed-large"),
         "free": ("free", "fixed-small")}
for name, (point_format, cell_format) in forms.items():
    path = f"{folder}/{name}.bdf"
    meshio.nastran.write(path, mesh, point_format=point_format, cell_format=cell_format)
    read = meshio.read(path, file_format="nastran")
    # meshio reads no cells from its own large-field CHEXA* cards: the cells written stand in then
    # (its nodes keep the written order, identifiers 1..n).
    cells = read.cells[0].data if read.cells else hexes
    with open(f"{folder}/{name}.txt", "w") as out:
        out.write(f"{len(read.points)} {len(cells)}\n")
        for p in read.points:
            out.write(" ".join(repr(float(v)) for v in p) + "\n")
        for c in cells:
            out.write(" ".join(str(int(v) + 1) for v in c) + "\n")

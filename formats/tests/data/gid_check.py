# An independent checker of a GiD post-processing pair (<stem>post.msh and <stem>post.res), written
# from the rules of the format alone: CR LF records and no trailing blanks, the fixed lines, the column
# layout of every record, consecutive numbers, eight node numbers in range per hexahedron, tool nodes and
# triangles numbered 100000 t + m and using only their own tool's nodes, the components of each result
# by kind, one value line per node, and every value equal to the step's own to the digits printed.
#
#   gid_check.py <mesh> <results> <expectation> [--vtu <file>]
#
# The expectation (whitespace-separated, from the test): "step" s "nodes" N "elements" E "tools" T,
# 3N coordinates, 8E node numbers, E material numbers, per tool "tool" M K, 3M coordinates and 3K node
# numbers within the tool, then "values": force 3N, velocity 3N, temperature N, strain rate 8N, strain
# 7N, stress 8N, damage N, current density N, peak temperature N.
#
# With --vtu, the parsed mesh (hexahedra, the tools' triangles) and nodal values go to meshio.Mesh, are
# written as VTU and read back, and the two are compared (meshio reads no GiD files itself). Where
# python3-meshio is not installed that part is skipped with a note.
# Exit 0: all checks passed; 1: a check failed (each failure on stderr).
import math
import re
import sys

failures = []


def fail(text):
    if len(failures) < 40:
        print("gid_check: " + text, file=sys.stderr)
    failures.append(text)


class Expectation:
    def __init__(self, path):
        tokens = open(path).read().split()
        self.pos = 0
        self.tokens = tokens
        self.step = self.word_int("step")
        self.nodes = self.word_int("nodes")
        self.elements = self.word_int("elements")
        tools = self.word_int("tools")
        self.coords = self.reals(3 * self.nodes)
        self.connectivity = self.ints(8 * self.elements)
        self.materials = self.ints(self.elements)
        self.tools = []
        for _ in range(tools):
            self.word("tool")
            m, k = self.ints(2)
            self.tools.append((self.reals(3 * m), self.ints(3 * k)))
        self.word("values")
        n = self.nodes
        self.force = self.reals(3 * n)
        self.velocity = self.reals(3 * n)
        self.temperature = self.reals(n)
        self.strain_rate = self.reals(8 * n)
        self.strain = self.reals(7 * n)
        self.stress = self.reals(8 * n)
        self.damage = self.reals(n)
        self.current_density = self.reals(n)
        self.peak_temperature = self.reals(n)

    def word(self, w):
        if self.tokens[self.pos] != w:
            raise SystemExit(f"expectation: {w} expected at token {self.pos}")
        self.pos += 1

    def word_int(self, w):
        self.word(w)
        return self.ints(1)[0]

    def ints(self, n):
        v = [int(t) for t in self.tokens[self.pos:self.pos + n]]
        self.pos += n
        return v

    def reals(self, n):
        v = [float(t) for t in self.tokens[self.pos:self.pos + n]]
        self.pos += n
        return v


def records(path):
    """The lines of a file whose every record ends with CR LF and never with a blank."""
    raw = open(path, "rb").read()
    if not raw.endswith(b"\r\n"):
        fail(f"{path}: the last record does not end with CR LF")
    if raw.count(b"\n") != raw.count(b"\r\n") or raw.count(b"\r") != raw.count(b"\r\n"):
        fail(f"{path}: a record does not end with CR LF")
    lines = raw.decode("ascii").split("\r\n")[:-1]
    for k, line in enumerate(lines):
        if line.endswith(" ") or "\t" in line:
            fail(f"{path} line {k + 1}: a trailing blank or a tab: {line!r}")
    return lines


# Record layouts: "nX" blanks, "Iw" an integer in w columns, "Ew.d" a real 0.d...dE+ee in w columns.
LAYOUT = re.compile(r"(\d+)X|I(\d+)|E(\d+)\.(\d+)")


def parse(line, layout, where):
    """The numbers of a record: integers, and reals as (value, exponent, digits). None when it fails."""
    out, pos = [], 0
    for piece in layout.split():
        m = LAYOUT.fullmatch(piece)
        if m.group(1):
            w = int(m.group(1))
            if line[pos:pos + w] != " " * w:
                fail(f"{where}: blanks expected at column {pos + 1}: {line!r}")
                return None
        elif m.group(2):
            w = int(m.group(2))
            text = line[pos:pos + w]
            if len(text) != w or not re.fullmatch(r" *-?\d+", text):
                fail(f"{where}: no I{w} at column {pos + 1}: {line!r}")
                return None
            out.append(int(text))
        else:
            w, d = int(m.group(3)), int(m.group(4))
            text = line[pos:pos + w]
            r = re.fullmatch(r" *(-?)0\.(\d{%d})E([+-]\d\d)" % d, text) if len(text) == w else None
            if not r:
                fail(f"{where}: no E{w}.{d} at column {pos + 1}: {line!r}")
                return None
            exponent = int(r.group(3))
            if r.group(2)[0] == "0" and (r.group(2) != "0" * d or exponent != 0):
                fail(f"{where}: {text!r} is not normalised")
            out.append((float(text), exponent, d))
        pos += w
    if pos != len(line):
        fail(f"{where}: {len(line)} characters, {pos} expected: {line!r}")
        return None
    return out


def same(real, wanted, where):
    """The printed real is the wanted one to the digits printed (half a unit of the last digit)."""
    value, exponent, digits = real
    half = 0.5 * 10.0 ** (exponent - digits)
    if wanted == 0.0 and value != 0.0 or abs(value - wanted) > half * (1 + 1e-9) + 1e-6 * abs(wanted):
        fail(f"{where}: {value!r} printed for {wanted!r}")


class Reader:
    def __init__(self, path):
        self.path = path
        self.lines = records(path)
        self.k = 0

    def next(self):
        if self.k >= len(self.lines):
            fail(f"{self.path}: ends early after line {self.k}")
            raise SystemExit(1)
        self.k += 1
        return self.lines[self.k - 1]

    def fixed(self, text):
        line = self.next()
        if line != text:
            fail(f"{self.path} line {self.k}: {line!r} instead of {text!r}")

    def record(self, layout):
        return parse(self.next(), layout, f"{self.path} line {self.k}")

    def end(self):
        if self.k != len(self.lines):
            fail(f"{self.path}: {len(self.lines) - self.k} lines after the last block")


def check_mesh(path, x):
    r = Reader(path)
    for text in (" # workpiece", ' MESH "workpiece"  Dimension 3  Elemtype Hexahedra  Nnode 8', " # nodal coordinates",
                 " coordinates"):
        r.fixed(text)
    mesh = {"points": [], "hexahedra": [], "materials": [], "tools": []}
    for i in range(1, x.nodes + 1):
        v = r.record("1X I5 3X E12.4 2X E12.4 2X E12.4")
        if v is None:
            continue
        if v[0] != i:
            fail(f"node {v[0]} where {i} is due")
        for c in range(3):
            same(v[1 + c], x.coords[3 * (i - 1) + c], f"node {i} coordinate {c + 1}")
        mesh["points"].append([p[0] for p in v[1:]])
    for text in (" end coordinates", " # topology and material number", " elements"):
        r.fixed(text)
    for e in range(1, x.elements + 1):
        v = r.record("1X I5 3X " + "I5 2X " * 8 + "1X I5")
        if v is None:
            continue
        if v[0] != e:
            fail(f"element {v[0]} where {e} is due")
        nodes = v[1:9]
        if any(n < 1 or n > x.nodes for n in nodes):
            fail(f"element {e} uses a node outside 1..{x.nodes}: {nodes}")
        if nodes != x.connectivity[8 * (e - 1):8 * e]:
            fail(f"element {e}: nodes {nodes}")
        if v[9] != x.materials[e - 1]:
            fail(f"element {e}: material {v[9]} instead of {x.materials[e - 1]}")
        mesh["hexahedra"].append([n - 1 for n in nodes])
        mesh["materials"].append(v[9])
    for text in (" end elements", " # dies"):
        r.fixed(text)
    for t, (points, triangles) in enumerate(x.tools, start=1):
        base = 100000 * t
        for text in (f' MESH "die {t}"  Dimension 3  Elemtype Triangle  Nnode 3', " # nodal coordinates",
                     " coordinates"):
            r.fixed(text)
        tool = {"points": [], "triangles": []}
        m_count = len(points) // 3
        for m in range(1, m_count + 1):
            v = r.record("1X I6 3X E12.4 2X E12.4 2X E12.4")
            if v is None:
                continue
            if v[0] != base + m:
                fail(f"tool {t} node {v[0]} where {base + m} is due")
            for c in range(3):
                same(v[1 + c], points[3 * (m - 1) + c], f"tool {t} node {m} coordinate {c + 1}")
            tool["points"].append([p[0] for p in v[1:]])
        for text in (" end coordinates", " # topology and material number", " elements"):
            r.fixed(text)
        for k in range(1, len(triangles) // 3 + 1):
            v = r.record("1X I6 3X I6 2X I6 2X I6 2X 1X I6")
            if v is None:
                continue
            if v[0] != base + k:
                fail(f"tool {t} triangle {v[0]} where {base + k} is due")
            if any(n < base + 1 or n > base + m_count for n in v[1:4]):
                fail(f"tool {t} triangle {k} uses a node of another tool: {v[1:4]}")
            if [n - base for n in v[1:4]] != triangles[3 * (k - 1):3 * k]:
                fail(f"tool {t} triangle {k}: nodes {v[1:4]}")
            if v[4] != 1000 * t:
                fail(f"tool {t} triangle {k}: material {v[4]}")
            tool["triangles"].append([n - base - 1 for n in v[1:4]])
        r.fixed(" end elements")
        mesh["tools"].append(tool)
    r.end()
    return mesh


VECTOR = "2X I5 10X E12.4 5X E12.4 5X E12.4 5X E12.4"
MATRIX = "2X I5 4X E12.4 2X E12.4 2X E12.4 2X E12.4 2X E12.4 2X E12.4"


def blocks(x):
    """Name, kind, components, record layout and the wanted values of node i, for the 14 results."""
    def vector(v):
        return lambda i: v[3 * i:3 * i + 3] + [math.sqrt(sum(c * c for c in v[3 * i:3 * i + 3]))]

    def part(v, per, first, count):
        return lambda i: v[per * i + first:per * i + first + count]

    def axes(what):
        return [f"{a}-{what}" for a in ("X", "Y", "Z", "XY", "YZ", "XZ")]

    return [
        ("Applied Force", "Vector", ["X-Force", "Y-Force", "Z-Force", "Module-Force"], VECTOR, vector(x.force)),
        ("Velocity", "Vector", ["X-Velocity", "Y-Velocity", "Z-Velocity", "Module-Velocity"], VECTOR,
         vector(x.velocity)),
        ("Temperature", "Scalar", ["Temperature"], "2X I5 10X E12.4", part(x.temperature, 1, 0, 1)),
        ("StrainRate Field", "Matrix", axes("StrainRate"), MATRIX, part(x.strain_rate, 8, 0, 6)),
        ("Effective StrainRate", "Scalar", ["Effective StrainRate"], "2X I5 4X E12.4", part(x.strain_rate, 8, 6, 1)),
        ("Volumetric StrainRate", "Scalar", ["Volumetric StrainRate"], "2X I5 4X E12.4",
         part(x.strain_rate, 8, 7, 1)),
        ("Strain Field", "Matrix", axes("Strain"), MATRIX, part(x.strain, 7, 0, 6)),
        ("Effective Strain", "Scalar", ["Effective Strain"], "2X I5 4X E10.3", part(x.strain, 7, 6, 1)),
        ("Stress Field", "Matrix", axes("Stress"), MATRIX, part(x.stress, 8, 0, 6)),
        ("Effective Stress", "Scalar", ["Effective Stress"], "2X I5 4X E12.4", part(x.stress, 8, 6, 1)),
        ("Average Stress", "Scalar", ["Average Stress"], "2X I5 4X E12.4", part(x.stress, 8, 7, 1)),
        ("Ductile Damage", "Scalar", ["Ductile Damage"], "2X I5 4X E12.4", part(x.damage, 1, 0, 1)),
        ("Current Density", "Scalar", ["Current Density"], "2X I5 4X E12.4", part(x.current_density, 1, 0, 1)),
        ("Temperature All", "Scalar", ["Temperature All"], "2X I5 4X E12.4", part(x.peak_temperature, 1, 0, 1)),
    ]


def check_results(path, x):
    r = Reader(path)
    r.fixed(" GiD Post Results File 1.0")
    step = str(x.step).rjust(6)
    data = {}
    for b, (name, kind, components, layout, wanted) in enumerate(blocks(x), start=1):
        r.fixed("")
        r.fixed(f' Result "{name}" "Tavrel3" {step} {kind} OnNodes')
        r.fixed(" ComponentNames " + ", ".join(f'"{c}"' for c in components))
        r.fixed(" Values")
        values = []
        for i in range(1, x.nodes + 1):
            v = r.record(layout)
            if v is None:
                values.append([0.0] * len(components))
                continue
            if v[0] != i:
                fail(f"{name}: node {v[0]} where {i} is due")
            if len(v) - 1 != len(components):
                fail(f"{name}: {len(v) - 1} values for {len(components)} components")
            for c, (real, want) in enumerate(zip(v[1:], wanted(i - 1))):
                same(real, want, f"{name} node {i} {components[c]}")
            values.append([p[0] for p in v[1:]])
        if b == 14:
            for t, (points, _) in enumerate(x.tools, start=1):
                for m in range(1, len(points) // 3 + 1):
                    v = r.record("2X I7 2X E12.4")
                    if v is None:
                        continue
                    if v[0] != 100000 * t + m:
                        fail(f"{name}: tool node {v[0]} where {100000 * t + m} is due")
                    same(v[1], 0.0, f"{name} tool {t} node {m}")
        r.fixed(" End Values")
        data[name] = values
    r.end()
    return data


def through_meshio(mesh, data, vtu):
    try:
        import meshio
        import numpy as np
    except ImportError:
        print("gid_check: meshio is not installed: the VTU comparison is skipped")
        return
    points = list(mesh["points"])
    cells = [("hexahedron", np.array(mesh["hexahedra"], dtype=np.int64).reshape(-1, 8))]
    for tool in mesh["tools"]:
        offset = len(points)
        points += tool["points"]
        cells.append(("triangle", np.array(tool["triangles"], dtype=np.int64).reshape(-1, 3) + offset))
    tool_points = len(points) - len(mesh["points"])
    point_data = {}
    for name, values in data.items():
        a = np.array(values, dtype=np.float64).reshape(len(mesh["points"]), -1)
        a = np.vstack([a, np.zeros((tool_points, a.shape[1]))])
        point_data[name] = a[:, 0] if a.shape[1] == 1 else a
    written = meshio.Mesh(np.array(points, dtype=np.float64).reshape(-1, 3), cells, point_data=point_data)
    meshio.write(vtu, written)
    read = meshio.read(vtu)
    if not np.array_equal(read.points, written.points):
        fail("meshio: the points differ after the VTU")
    # VTU keeps one list of cells: meshio reads the tools' triangles back as one block.
    def by_type(cell_blocks):
        out = {}
        for c in cell_blocks:
            out[c.type] = np.vstack([out[c.type], c.data]) if c.type in out else c.data
        return out

    wanted, got = by_type(written.cells), by_type(read.cells)
    if sorted(got) != sorted(wanted):
        fail(f"meshio: cell kinds {sorted(got)} instead of {sorted(wanted)}")
    for kind, cells in wanted.items():
        if kind in got and not np.array_equal(got[kind], cells):
            fail(f"meshio: the {kind} cells differ after the VTU")
    for name, a in written.point_data.items():
        if name not in read.point_data or not np.array_equal(np.asarray(read.point_data[name]).reshape(a.shape), a):
            fail(f"meshio: point data {name!r} differs after the VTU")


def main():
    args = sys.argv[1:]
    vtu = None
    if "--vtu" in args:
        k = args.index("--vtu")
        vtu = args[k + 1]
        del args[k:k + 2]
    mesh_path, results_path, expectation = args
    x = Expectation(expectation)
    mesh = check_mesh(mesh_path, x)
    data = check_results(results_path, x)
    if vtu and not failures:
        through_meshio(mesh, data, vtu)


main()
sys.exit(1 if failures else 0)

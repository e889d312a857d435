# Reads a process-curve CSV as a spreadsheet user's script would and checks it against what the test
# meant to write. The labels are rebuilt here from the five counts alone; the file is read three times
# over: the csv module for every row, numpy.genfromtxt for the data rows (max_rows = the step count)
# and for the strength-test block on its own, and pandas.read_csv with the header rows as a column
# index when pandas is installed.
#
#   process_csv_check.py <csv> <expectation>
#
# The expectation is whitespace-separated: "layout" E T W O I, "rows" b, b x (1 + 4E + 3T + W(1+O+4I))
# values row by row, "strength" s, then s rows of step, time, elongation and load.
# Exit 0: all checks passed; 1: a check failed (each failure on stderr); 77: numpy is missing.
import csv
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)
try:
    import pandas as pd
except ImportError:
    pd = None

failures = []


def fail(text):
    failures.append(text)
    print("process_csv_check: " + text, file=sys.stderr)


def read_expectation(path):
    tokens = open(path).read().split()
    pos = 0

    def take(word):
        nonlocal pos
        if tokens[pos] != word:
            raise SystemExit(f"expectation: {word} expected at token {pos}")
        pos += 1

    take("layout")
    layout = [int(t) for t in tokens[pos:pos + 5]]
    pos += 5
    e, t, w, o, i = layout
    columns = 1 + 4 * e + 3 * t + w * (1 + o + 4 * i)
    take("rows")
    rows = int(tokens[pos])
    pos += 1
    values = [[float(v) for v in tokens[pos + k * columns:pos + (k + 1) * columns]] for k in range(rows)]
    pos += rows * columns
    take("strength")
    count = int(tokens[pos])
    pos += 1
    strength = []
    for k in range(count):
        step, time, elongation, load = tokens[pos:pos + 4]
        strength.append((int(step), float(time), float(elongation), float(load)))
        pos += 4
    return layout, rows, values, strength


def header_rows(e, t, w, o, i):
    """The weld, column-owner and column-name rows as lists of fields, from the counts alone."""
    if not (e or t or w):
        return []
    group = 1 + o + 4 * i
    weld = [""] * (2 + 4 * e + 3 * t)
    owner = ["", ""] + ["Total"] * (4 * e)
    names = ["Step", "Time [ms]"]
    names += ["Voltage [V]", "Current [kA]", "Resistance [uOhm]", "Power [kW]"] * e
    for tool in range(1, t + 1):
        owner += [f"Tool {tool}"] * 3
        names += ["Force [kN]", "Displacement [mm]", "Velocity [mm/s]"]
    for n in range(1, w + 1):
        weld += [f"Weld {n}"] * group
        owner += ["Total"] + [f"Object {k}" for k in range(1, o + 1)]
        names += ["Melted volume [mm3]"] * (o + 1)
        for j in range(1, i + 1):
            owner += [f"Interface {j}"] * 4
            names += ["Melted area [mm2]", "Melted mean diameter [mm2]", "Current [kA]", "Current [%]"]
    return ([weld] if w else []) + [owner, names]


def near(read, wanted):
    """A value printed with 7 decimals lies within half a unit of the last decimal of the real it shows."""
    return abs(read - wanted) <= 5.0001e-8 + 1e-15 * abs(wanted)


def check_real_field(text, where):
    decimals = text.strip().split(".")
    if len(decimals) != 2 or len(decimals[1]) != 7:
        fail(f"{where}: {text!r} has not 7 decimals")
    if len(text) < 17 or (len(text) > 17 and text.startswith(" ")):
        fail(f"{where}: {text!r} is not 17 characters wide (or just as wide as it needs)")


def main():
    path, expectation = sys.argv[1], sys.argv[2]
    (e, t, w, o, i), b, values, strength = read_expectation(expectation)
    columns = 1 + 4 * e + 3 * t + w * (1 + o + 4 * i)
    any_curves = bool(e or t or w)
    data_rows = b if any_curves else 0
    headers = header_rows(e, t, w, o, i)
    h = len(headers)

    raw = open(path, "rb").read()
    if raw.count(b"\n") != raw.count(b"\r\n") or raw.count(b"\r") != raw.count(b"\r\n"):
        fail("a line does not end with CR LF")
    if raw and not raw.endswith(b"\r\n"):
        fail("the last line does not end with CR LF")
    if b'"' in raw:
        fail("a field is quoted")

    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    wanted_lines = h + data_rows + (2 + len(strength) if strength else 0)
    if len(rows) != wanted_lines:
        fail(f"{len(rows)} lines, {wanted_lines} expected")
        return
    # Header and data rows: 2 + 4E + 3T + W(1+O+4I) fields, then the empty one after the last comma.
    for k, wanted in enumerate(headers):
        if rows[k] != wanted + [""]:
            fail(f"header row {k + 1}: {rows[k]} instead of {wanted + ['']}")
    for k in range(data_rows):
        row = rows[h + k]
        if len(row) != columns + 2 or row[-1] != "":
            fail(f"data row {k + 1} has {len(row)} fields, {columns + 2} expected")
            continue
        if len(row[0]) != 7 or int(row[0]) != k + 1:
            fail(f"data row {k + 1} starts with {row[0]!r}")
        for c in range(columns):
            check_real_field(row[1 + c], f"row {k + 1} column {c + 1}")
            if not near(float(row[1 + c]), values[k][c]):
                fail(f"row {k + 1} column {c + 1}: {row[1 + c]} for {values[k][c]!r}")
    if strength:
        block = rows[h + data_rows:]
        if block[0] != ["Weld strength testing"] or block[1] != ["Step", "Time [ms]", "Elongation [mm]", "Load [kN]"]:
            fail(f"the strength-test block starts with {block[:2]}")
        for k, (row, want) in enumerate(zip(block[2:], strength)):
            if len(row) != 4 or int(row[0]) != want[0] or len(row[0]) != 7:
                fail(f"strength row {k + 1}: {row}")
                continue
            for c in range(3):
                check_real_field(row[1 + c], f"strength row {k + 1} column {c + 2}")
                if not near(float(row[1 + c]), want[1 + c]):
                    fail(f"strength row {k + 1} column {c + 2}: {row[1 + c]} for {want[1 + c]!r}")

    # numpy: the data rows below the header rows, at most b of them; the block read on its own.
    if data_rows:
        data = np.genfromtxt(path, delimiter=",", skip_header=h, max_rows=b, ndmin=2)
        if data.shape != (b, columns + 2):
            fail(f"numpy reads the data rows as {data.shape}, ({b}, {columns + 2}) expected")
        else:
            if not np.all(np.isnan(data[:, -1])):
                fail("numpy finds a value after the last comma")
            if not np.array_equal(data[:, 0], np.arange(1, b + 1)):
                fail("numpy reads other step numbers")
            want = np.array(values, dtype=np.float64).reshape(b, columns)
            if not np.all(np.abs(data[:, 1:-1] - want) <= 5.0001e-8 + 1e-15 * np.abs(want)):
                fail("numpy reads other values")
    if strength:
        block = np.genfromtxt(path, delimiter=",", skip_header=h + data_rows + 2, ndmin=2)
        want = np.array(strength, dtype=np.float64)
        if block.shape != want.shape:
            fail(f"numpy reads the strength-test block as {block.shape}, {want.shape} expected")
        elif not np.all(np.abs(block - want) <= 5.0001e-8 + 1e-15 * np.abs(want)):
            fail("numpy reads other strength-test values")

    # pandas: the header rows become a column index, one tuple of labels per column.
    if pd is not None and data_rows:
        frame = pd.read_csv(path, header=list(range(h)), nrows=b)
        if frame.shape != (b, columns + 2):
            fail(f"pandas reads {frame.shape}, ({b}, {columns + 2}) expected")
        else:
            for c, labels in enumerate(frame.columns[:-1]):
                for level, label in enumerate(labels):
                    wanted = headers[level][c]
                    if (wanted and label != wanted) or (not wanted and not label.startswith("Unnamed:")):
                        fail(f"pandas labels column {c + 1} with {labels}")
            want = np.array(values, dtype=np.float64).reshape(b, columns)
            read = frame.iloc[:, 1:-1].to_numpy(dtype=np.float64)
            if not np.all(np.abs(read - want) <= 5.0001e-8 + 1e-15 * np.abs(want)):
                fail("pandas reads other values")


main()
sys.exit(1 if failures else 0)

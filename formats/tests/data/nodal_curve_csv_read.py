# Reads a nodal result curve CSV as a spreadsheet user's script would: the csv module for the rows and
# numpy.genfromtxt for the numbers below the five header rows. Writes the field counts of the data rows
# and the numbers, one per line, to the dump file. Exits 77 when numpy is missing.
import csv
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

path, dump = sys.argv[1], sys.argv[2]
with open(path, newline="") as f:
    rows = list(csv.reader(f))
counts = [len(r) for r in rows[5:]]
data = np.atleast_2d(np.genfromtxt(path, delimiter=",", skip_header=5))
with open(dump, "w") as out:
    out.write(f"{len(rows[0])} {len(rows[2])} {len(counts)} {data.shape[1]}\n")
    out.write(" ".join(str(c) for c in counts) + "\n")
    for row in data:
        out.write(" ".join(repr(float(v)) for v in row) + "\n")

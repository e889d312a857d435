"""Anchor beside bench_nodal_curves: numpy gathering the same history warm.

Writes a family of 500 sparse step files of a 100k-node case in the layout the benchmark uses (the
header, the node-number block and the value records of the readable nodes; the rest a hole), then
times, for the node at the start, the middle and the end of the block: per file a np.memmap, the
node-number block as the low halves of its records, np.flatnonzero for the identifier, the 33 values
and the times. Also os.scandir of the folder against 9999 os.path.exists probes. The folder is removed
afterwards. Run with the system python3 (python3-numpy):

    /usr/bin/python3 bench/anchors/nodal_curves_anchor.py
"""
import os
import shutil
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timing import median_time  # noqa: E402

STEPS, N, E = 500, 100000, 91000
B = 59 + 17 * E + 40 * N  # first record of the node-number block


def value_records(p):
    # In the order of the history: peak temperature, relative density, x y z, temperature, current
    # density, velocity x y z, stress 8, strain 7, strain rate 8.
    r = [58 + 33 * N + 17 * E + p - 1, 58 + 9 * N + 10 * E + p - 1]
    r += [58 + 3 * (p - 1) + k for k in range(3)]
    r += [58 + 34 * N + 17 * E + p - 1, 58 + 35 * N + 17 * E + p - 1]
    r += [58 + 3 * N + 9 * E + 3 * (p - 1) + k for k in range(3)]
    r += [58 + (25 + k) * N + 17 * E + p - 1 for k in range(8)]
    r += [58 + (18 + k) * N + 17 * E + p - 1 for k in range(7)]
    r += [58 + (10 + k) * N + 10 * E + p - 1 for k in range(8)]
    return r


def write_family(case, readable):
    last = B + N  # the files end a little after the node-number block's end, as far as the readers go
    last = max(last, 58 + 36 * N + 17 * E)
    ids = np.arange(1, N + 1, dtype="<i8")
    block = ids.astype("<i8").tobytes()  # low halves hold the identifier, high halves zero
    for n in range(STEPS):
        head = np.zeros(57, dtype="<i8")
        head_bytes = bytearray(head.tobytes())
        def put_int(k, v):
            head_bytes[8 * (k - 1):8 * (k - 1) + 4] = int(v).to_bytes(4, "little", signed=True)
        def put_real(k, v):
            head_bytes[8 * (k - 1):8 * k] = np.float64(v).tobytes()
        put_real(1, 4.0)
        put_int(2, n)
        put_int(4, 1)
        put_int(7, n)
        put_int(30, N)
        put_int(31, E)
        put_int(53, 1)
        put_int(57, 2)
        put_real(20, 0.001 * n)
        with open(f"{case}_fem{n}.r3d", "wb") as f:
            f.truncate(8 * (last + 64))
            f.write(head_bytes)
            f.seek(8 * (B - 1))
            f.write(block)
            for q in readable:
                for slot, rec in enumerate(value_records(q)):
                    f.seek(8 * (rec - 1))
                    f.write(np.float64(300.0 + 10 * slot).tobytes())


def gather(case, identifier):
    names = set(os.listdir(os.path.dirname(case)))
    base = os.path.basename(case)
    highest = next((n for n in range(9998, -1, -1) if f"{base}_fem{n}.r3d" in names), -1)
    out = np.zeros((highest + 1, 35), dtype=np.float32)
    m = 0
    for n in range(highest + 1):
        if f"{base}_fem{n}.r3d" not in names:
            continue
        mm = np.memmap(f"{case}_fem{n}.r3d", dtype="<i4", mode="r")
        if mm[2 * 3] == 6:
            break
        ids = mm[2 * (B - 1):2 * (B - 1 + N):2]
        hit = np.flatnonzero(ids == identifier)
        if hit.size == 0:
            continue
        p = int(hit[0]) + 1
        reals = mm.view("<f8")
        out[m, 0] = n
        out[m, 1] = 1000 * np.float32(reals[19])
        out[m, 2:] = reals[np.array(value_records(p)) - 1].astype(np.float32)
        m += 1
    return out[:m]


def main():
    folder = tempfile.mkdtemp(prefix="nodal_anchor_")
    try:
        case = os.path.join(folder, "case")
        readable = [1, N // 2, N]
        write_family(case, readable)
        for name, q in zip(("start", "middle", "end"), readable):
            t = median_time(lambda: gather(case, q))
            print(f"numpy gathering, node at the {name}: {1000 * t:.1f} ms for {STEPS} steps")
        t = median_time(lambda: [e.name for e in os.scandir(folder)])
        print(f"os.scandir of {STEPS} files: {1000 * t:.2f} ms")
        t = median_time(lambda: [os.path.exists(f"{case}_fem{n}.r3d") for n in range(9998, -1, -1)])
        print(f"9999 os.path.exists probes: {1000 * t:.2f} ms")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""The remeshing chain's three long waits beside their goals and anchors, min and median of rounds.

Usage: remesh_chain_anchor.py <build-bench/bench folder> [rounds=3]

- renumbering (bench_renumbering): the 45^3 block (97k nodes) and the spot weld (90k nodes) on 1 and
  8 threads; goal: the block <= 2 s on 8 threads. Anchor: SciPy's reverse_cuthill_mckee on the
  block's node graph (one run, one core).
- nearest centroids (bench_field_transfer nearest, build and query, one thread): goal ours / cKDTree
  build + query(k=1) <= 1.0 on the same points.
- band solve (bench_field_transfer band_factor and band_solve on the spot weld in its renumbered
  numbering, 1 to 8 threads): the time of the elimination beside the time the machine's own rate
  for the same arithmetic would take (a small matrix-multiply loop in the first-level cache on as
  many threads, timed by the benchmark just before and just after each round, the better taken);
  goal: ours / peak <= 2 for the factorisation, min and median over the rounds. Beside it the
  processor time of all threads over one core's peak time, which leaves out the waits for a
  processor on a loaded machine. The solve (factorisation and both sweeps for 20 right-hand sides)
  is shown below it.
  For scale, SciPy's cholesky_banded + cho_solve_banded (LAPACK dpbtrf/dpbtrs) on a band matrix of
  the same half band, its rate in the same pairs (n b^2 / 2).
The machine's load (os.getloadavg) is printed beside the figures: on a shared machine wall times on
8 threads are distorted by it.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

# The cubes of the field transfer's own anchor, so both anchors time the same meshes.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from field_transfer_anchor import cube  # noqa: E402


def bench_runs(program, pattern, rounds, value="real_time"):
    """{name: [values]} from a Google Benchmark program, each run on its own."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([program, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={rounds}",
                        f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                       check=True, stdout=subprocess.DEVNULL)
        data = json.load(open(out.name))
    runs = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["run_name"]
        v = b[value] if value in b else b.get(value)
        if value == "real_time":
            v = v * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        runs.setdefault(name, []).append((v, b))
    return runs


def mm(values):
    return min(values), statistics.median(values)


def load():
    return "load %.1f %.1f %.1f" % os.getloadavg()


def cube_graph(n):
    from scipy.sparse import coo_matrix
    idx = lambda a, b, c: a + (n + 1) * (b + (n + 1) * c)
    k, j, i = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    i, j, k = i.ravel(), j.ravel(), k.ravel()
    e = np.column_stack([idx(i + a, j + b, k + c) for c in (0, 1) for b in (0, 1) for a in (0, 1)])
    rows = np.repeat(e, 8, axis=1).ravel()
    cols = np.tile(e, (1, 8)).ravel()
    keep = rows != cols
    m = (n + 1) ** 3
    a = coo_matrix((np.ones(keep.sum(), dtype=np.int8), (rows[keep], cols[keep])), shape=(m, m)).tocsr()
    a.data[:] = 1
    return a


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    os.environ.setdefault("OMP_NUM_THREADS", "1")
    os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
    rows = []

    # Renumbering.
    print(f"renumbering ({load()})")
    runs = bench_runs(f"{folder}/bench_renumbering", "renumbering/(0|2)/(1|8)/", rounds)
    from scipy.sparse.csgraph import reverse_cuthill_mckee
    a = cube_graph(45)
    rcm = []
    for _ in range(rounds):
        t0 = time.perf_counter()
        reverse_cuthill_mckee(a, symmetric_mode=True)
        rcm.append(time.perf_counter() - t0)
    rmin, rmed = mm(rcm)
    for name, vals in sorted(runs.items()):
        mesh, threads = name.split("/")[1:3]
        label = {"0": "spot weld 90k", "2": "block 97k"}[mesh]
        t = [v for v, _ in vals]
        b = vals[0][1]
        goal = "<= 2 s (8 threads)" if mesh == "2" and threads == "8" else "-"
        met = ""
        if goal != "-":
            met = "goal met" if min(t) <= 2.0 else "goal not met"
        rows.append((f"renumbering {label}, bw {int(b['bandwidth_before'])}->{int(b['bandwidth_after'])}",
                     threads, *mm(t), goal, f"RCM 97k block {rmin:.3f}/{rmed:.3f} s", met))

    # Nearest centroids.
    print(f"nearest ({load()})")
    runs = bench_runs(f"{folder}/bench_field_transfer", "^nearest/", rounds)
    from scipy.spatial import cKDTree
    for name, vals in sorted(runs.items()):
        n = int(name.split("/")[1])
        pts, cells = cube(n, True)
        old_c = pts[cells].mean(axis=1)
        npts, ncells = cube(n, False)
        cent = npts[ncells].mean(axis=1)
        cent[::50, 0] += 0.2
        kd = []
        for _ in range(rounds):
            t0 = time.perf_counter()
            tree = cKDTree(old_c)
            tree.query(cent, k=1)
            kd.append(time.perf_counter() - t0)
        ours = [v for v, _ in vals]
        ratio = min(ours) / min(kd)
        rows.append((f"nearest {len(cent)} queries in {len(old_c)}", "1", *mm(ours), "ours/cKDTree <= 1.0",
                     f"cKDTree {min(kd):.3f}/{statistics.median(kd):.3f} s, ratio {ratio:.2f}",
                     "goal met" if ratio <= 1.0 else "goal not met"))

    # Band solve.
    print(f"band solve ({load()})")
    program = f"{folder}/bench_field_transfer"
    band = bench_runs(program, "band_(factor|solve)/spot_weld_78k_renumbered/threads:[0-9]+/width:0/", rounds)
    half_band = 0
    for name, vals in sorted(band.items(), key=lambda kv: (kv[0].split("/")[0], int(kv[0].split("/")[2][8:]))):
        what = name.split("/")[0].split("_")[1]
        threads = name.split("/")[2].split(":")[1]
        t = [v for v, _ in vals]
        b = vals[0][1]
        half_band = int(b["half_band"])
        ratio = mm([r["peak_ratio"] for _, r in vals])
        cpu = mm([r["cpu_ratio"] for _, r in vals])
        peak = max(r["peak_G_per_s"] for _, r in vals)
        goal = what == "factor"
        rows.append((f"band {what} spot weld {int(b['nodes'])} nodes, b {half_band}, {b['pairs_G']:.1f} G pairs",
                     threads, *mm(t), "ours/peak <= 2" if goal else "-",
                     f"peak {peak:.1f} G pairs/s; ratio {ratio[0]:.2f}/{ratio[1]:.2f}, cpu {cpu[0]:.2f}/{cpu[1]:.2f}",
                     ("goal met" if ratio[0] <= 2.0 else "goal not met") if goal else ""))
    from scipy.linalg import cholesky_banded, cho_solve_banded
    n = 20000
    rng = np.random.default_rng(1)
    ab = rng.uniform(-1, 1, size=(half_band, n)) / (half_band * 2)
    ab[-1, :] = 1.0 + rng.uniform(0, 1, size=n)
    rhs = rng.uniform(-1, 1, size=(n, 20))
    lap = []
    for _ in range(rounds):
        t0 = time.perf_counter()
        c = cholesky_banded(ab, lower=False)
        cho_solve_banded((c, False), rhs)
        lap.append(time.perf_counter() - t0)
    pairs = n * half_band * half_band / 2
    rows.append((f"cholesky_banded + cho_solve_banded n {n}, b {half_band} (scale)", "1", *mm(lap), "-",
                 f"{pairs / min(lap) / 1e9:.1f} G pairs/s", ""))

    print(f"\n{'operation':<62}{'thr':>4}{'min s':>9}{'median s':>10}  {'goal':<22}{'anchor / ratio':<58}")
    for r in rows:
        print(f"{r[0]:<62}{r[1]:>4}{r[2]:>9.3f}{r[3]:>10.3f}  {r[4]:<22}{r[5]:<58}{r[6]}")
    print(f"({load()}; {os.cpu_count()} CPUs. Wall times on 8 threads are distorted by other work on the machine.)")
    # A missed goal fails the script, so the bench command names it among its failures.
    missed = [f"{r[0]} on {r[1]} thread(s)" for r in rows if r[6] == "goal not met"]
    for m in missed:
        print(f"goal not met: {m}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())

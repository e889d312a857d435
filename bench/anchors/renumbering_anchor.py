#!/usr/bin/python3
"""SciPy's reverse Cuthill-McKee beside our node renumbering, on the same node graphs.

Usage: renumbering_anchor.py <bench_renumbering> <scratch folder>

Runs `bench_renumbering --export` to get each mesh's elements and the numbering our search found
(with its time), builds the node graph (two nodes are neighbours when they share an element),
and prints bandwidth and profile of the original numbering, ours and RCM's (symmetric mode),
RCM's time, our time (elapsed and CPU), our CPU time divided by one RCM run (the effective
number of RCM runs our search costs) and RCM's nodes per second.
Goals: the search's elapsed time on 8 threads, the 97k-node block within 2 s and the 90k-node
spot weld within 5 s, in either numbering; each row shows the time beside its goal and the verdict.
The bandwidths beside RCM's are information only: the search's rules fix the numbering it finds
(first start, first best), so a smaller bandwidth by another method is no goal of ours.
"""
import os
import pathlib
import subprocess
import sys
import time

import numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import reverse_cuthill_mckee

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from verdict import at_most, closing_line, word  # noqa: E402

# The search's elapsed seconds on 8 threads, by mesh.
GOAL_THREADS = 8
GOALS = {"block": 2.0, "block_shuffled": 2.0, "spot_weld": 5.0, "spot_weld_shuffled": 5.0}


def graph(elements, n):
    e = elements.reshape(-1, 8) - 1
    rows = np.repeat(e, 8, axis=1).ravel()
    cols = np.tile(e, (1, 8)).ravel()
    keep = rows != cols
    a = coo_matrix((np.ones(keep.sum(), dtype=np.int8), (rows[keep], cols[keep])), shape=(n, n)).tocsr()
    a.data[:] = 1
    return a


def bandwidth_and_profile(a, new_number):
    """new_number[i]: 1-based new number of node i (0-based index)."""
    coo = a.tocoo()
    ni = new_number[coo.row]
    nj = new_number[coo.col]
    bandwidth = int(np.abs(ni - nj).max()) if coo.nnz else 0
    # Profile: for every node, its new number minus the smallest new number among itself and its
    # neighbours, summed.
    low = np.minimum(new_number.copy(), new_number)
    np.minimum.at(low, coo.row, nj)
    return bandwidth, int((new_number - low).sum())


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    subprocess.run([program, "--export", str(folder)], check=True)
    times = {}
    for line in (folder / "times.txt").read_text().splitlines():
        name, seconds, threads, cpu = line.split()
        times[name] = (float(seconds), int(threads), float(cpu))
    print(f"load: {open('/proc/loadavg').read().split()[0]} (1 min)")
    print(f"{'mesh':<20}{'nodes':>8}{'orig bw':>9}{'ours bw':>9}{'RCM bw':>8}"
          f"{'orig prof':>12}{'ours prof':>12}{'RCM prof':>12}{'RCM s':>8}{'ours s':>8}{'ours cpu':>9}{'cpu/RCM':>9}"
          f"{'RCM Mn/s':>10}  goal")
    ok = True
    judged = 0
    bandwidth_notes = []
    for name, (seconds, threads, cpu) in times.items():
        elements = np.fromfile(folder / f"{name}.elements", dtype=np.int32)
        ours = np.fromfile(folder / f"{name}.ours", dtype=np.int32).astype(np.int64)
        n = len(ours)
        a = graph(elements, n)
        runs = []
        for _ in range(5):
            t0 = time.perf_counter()
            perm = reverse_cuthill_mckee(a, symmetric_mode=True)
            runs.append(time.perf_counter() - t0)
        rcm_time = min(runs)
        rcm = np.empty(n, dtype=np.int64)
        rcm[perm] = np.arange(1, n + 1)
        orig = np.arange(1, n + 1, dtype=np.int64)
        ob, op = bandwidth_and_profile(a, orig)
        ub, up = bandwidth_and_profile(a, ours)
        rb, rp = bandwidth_and_profile(a, rcm)
        goal_s = GOALS.get(name)
        if goal_s is None:
            goal = "-"
        elif threads != GOAL_THREADS:
            goal = f"<= {goal_s:g} s on {GOAL_THREADS} threads: not judged on {threads}"
        else:
            good = at_most(seconds, goal_s)
            ok = ok and good
            judged += 1
            goal = f"<= {goal_s:g} s {word(good)}"
        print(f"{name:<20}{n:>8}{ob:>9}{ub:>9}{rb:>8}{op:>12}{up:>12}{rp:>12}{rcm_time:>8.3f}"
              f"{seconds:>8.2f}{cpu:>9.2f}{cpu / rcm_time:>9.0f}{n / rcm_time / 1e6:>10.2f}  {goal}")
        if ub > rb:
            bandwidth_notes.append(f"{name}: ours {ub}, RCM {rb}")
    print(f"(ours s: elapsed on {threads} threads; ours cpu: CPU time of all threads, which divided by one RCM run "
          "gives the effective number of trials)")
    if bandwidth_notes:
        print("For information, meshes where RCM reaches a smaller bandwidth than the search's rules give: "
              + "; ".join(bandwidth_notes))
    print(closing_line(ok) if judged else f"no goal judged: the goals are on {GOAL_THREADS} threads")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

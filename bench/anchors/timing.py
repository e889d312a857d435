"""How the anchors time their work: the best of a few runs, or the median of a few after a warm-up."""
import statistics
import time


def best(f, repeat=5):
    """The shortest of `repeat` runs of f, in seconds."""
    times = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        f()
        times.append(time.perf_counter() - t0)
    return min(times)


def median_time(f, runs=5):
    """The median of `runs` runs of f after one warm-up run, in seconds."""
    return least_and_median(f, runs)[1]


def least_and_median(f, runs=5):
    """The least and the median seconds of `runs` runs of f after one warm-up run."""
    f()  # warm-up
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        f()
        times.append(time.perf_counter() - t0)
    return min(times), statistics.median(times)

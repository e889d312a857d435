"""Goal lines of the anchor scripts: a goal is met only on figures that were measured."""
import math


def measured(x):
    """A figure that was taken: a finite number above zero (a missing figure comes as None or nan)."""
    return isinstance(x, (int, float)) and math.isfinite(x) and x > 0


def ratio_within(ours, anchor, limit):
    """True only when both figures were measured and ours / anchor is at most `limit`."""
    return measured(ours) and measured(anchor) and ours / anchor <= limit


def at_least(figure, goal):
    """True only when the figure was measured and reaches the goal."""
    return measured(figure) and figure >= goal


def at_most(figure, goal):
    """True only when the figure was measured and stays within the goal."""
    return measured(figure) and figure <= goal


# No rasterizer here hands on a triangle in less than a nanosecond (Mesa's software one manages some tens of
# millions a second): a frame timed below that for its triangles was not drawn.
FASTEST_TRIANGLE_MS = 1e-6


def frame_plausible(ms, triangles):
    """True only when a frame time was measured and is no less than drawing its triangles can take."""
    return measured(ms) and isinstance(triangles, int) and triangles > 0 and ms >= triangles * FASTEST_TRIANGLE_MS


def word(ok):
    return "goal met" if ok else "goal missed"


def closing_line(ok):
    """The last line of a script judging several goals."""
    return "goals met" if ok else "goal missed (see the rows above)"

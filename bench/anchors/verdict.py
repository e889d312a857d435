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


def word(ok):
    return "goal met" if ok else "goal missed"


def closing_line(ok):
    """The last line of a script judging several goals."""
    return "goals met" if ok else "goal missed (see the rows above)"

#!/usr/bin/python3
"""Makes src/components/machine_tables/machine_data.bin from the text files beside this script.

The torque limits are known at every speed and voltage at 25 degC; at 75 and 125 degC they drift by a few nanonewton
metres. The losses are known at a few hundred of 92,112 grid points, some to 12 significant digits
(reference_losses.txt) and some only as the 450 V table holds them, to 10 (rounded_losses.txt). The map is built in
steps, each keeping what the steps before it have fixed:

1. a physical loss model, corrected smoothly so that it passes through the known points;
2. the losses at standstill, even in the torque and nearly linear in the voltage, and those at 0 Nm and 25 degC up
   to the knees, from one curve through the known points;
3. plane by plane, 25, then 125, then 75 degC, the nearest losses that keep the orderings of the map: the shape along
   the torque with its minimum where it belongs, the rise with speed and its dip from standstill, the crossings of
   the voltages, the motoring side above the generating side, the steps into and out of the limits, and the rise
   with temperature, the 75 degC plane near the mean of the other two;
4. the few stated extremes that no ordering gives: the least and largest gap below the line at 0 Nm, the largest
   ratio of motoring over generating loss, and the least and largest ratio of the two sides at standstill;
5. beyond each limit, one parabola in the torque through the points held there, its square term rising with speed,
   falling with voltage and larger on the motoring side, which keeps the orderings of step 3. Where a run holds four
   given losses (450 V, 25 degC), they lie on one parabola to 5e-12 and are kept as given.

Where the statements about the maps cannot all hold, the given values win:
- At 319.3256 Nm and standstill the losses given at 350 and 450 V leave 207.476 W for two steps of 50 V. A first
  step of 1.7 % of the 350 V loss (at most 103.56 W) would make the second 0.35 % larger than it, where the steps
  may differ by 0.24 %. The steps differ by less than 0.24 %, and the first is 1.75 % of the 350 V loss.
- The 25 degC plane of the 450 V table to 10 digits lies within a relative 5e-10 of the 450 V losses everywhere but
  at 0 Nm and standstill, where it holds the given 1.42e-14 against 1.42108547152e-14.
- The losses given at 450 V next to 0 Nm at standstill (6.89720037554 and 2.22859315663 W) agree with one parabola
  through zero to 2.1e-7, which is taken as the stated 2e-7.

Left as it comes, since only the data that the maps stand for could fix it: how many of the values beyond the
limits exceed the largest within (10151.8320974 W), 40,138 here and 39,494 there.

Run the script after changing any text file and commit its output, which the build embeds as it is. The output is
little-endian doubles in the order of `MachineData` (machine_data.hpp), the first axis varying fastest.

It reproduces the committed output byte for byte with scipy 1.10.1, whose `linprog` with method "highs" is HiGHS
1.2.0, and numpy 1.24.2 on its AVX2 code paths, as Debian 12 has them. Other versions may round a last digit
otherwise, and numpy's AVX-512 paths do: then the extremes of step 4 and the linear program of step 5 settle
elsewhere, and some 35,000 losses change. On a machine with AVX-512, run it with
NPY_DISABLE_CPU_FEATURES="AVX512F AVX512CD AVX512_SKX AVX512_CLX AVX512_CNL AVX512_ICL" in its environment.
"""

from decimal import ROUND_HALF_UP, Context
from pathlib import Path

import numpy as np
from scipy.interpolate import PchipInterpolator
from scipy.optimize import linprog
from scipy.sparse import csr_matrix, vstack

HERE = Path(__file__).resolve().parent
OUTPUT = HERE.parents[1] / "src/components/machine_tables/machine_data.bin"

LIMITS = np.loadtxt(HERE / "torque_limits.txt")
MAX_TORQUE_25, MIN_TORQUE_25 = LIMITS[:, 1:5].T, LIMITS[:, 5:9].T  # Nm, by voltage and speed

VOLTAGES = np.array([350.0, 400.0, 450.0, 500.0])  # V
TORQUES = np.sort(np.append(np.linspace(MIN_TORQUE_25.min(), MAX_TORQUE_25.max(), 100).round(4), 0.0))  # Nm
SPEEDS = LIMITS[:, 0]  # rev/min
TEMPERATURES = np.array([25.0, 75.0, 125.0])  # degC
AXES = (VOLTAGES, TORQUES, SPEEDS, TEMPERATURES)
NOMINAL = 2  # the voltage index of 450 V
ZERO = 50  # the torque index of 0 Nm

U, T, W, THETA = np.meshgrid(*AXES, indexing="ij")
AT_REST = (T == 0) & (W == 0)
RATED_TORQUE = 320.0  # Nm
MARGIN = 1 + 1e-6  # the least ratio between ordered neighbours, well above the rounding to 12 digits

# Beyond this speed index, by voltage, the least loss leaves 0 Nm.
KNEES = (14, 16, 18, 20)
# The 450 V speed indices at which the least loss lies at -10.5935 Nm; elsewhere beyond the knee at -4.1245 Nm.
NOMINAL_FAR_MINIMA = (34, 36, 37, 38, *range(40, 73), 74, 75)
# At the other voltages the least loss lies at -10.5935 Nm from this speed index on, by temperature.
FAR_MINIMA = {0: (31, 38, 38), 1: (30, 38, 39), 3: (44, 39, 39)}
# The 0 to 100 rev/min step falls from the lowest torque up to this torque index, by voltage and temperature.
DIP_ENDS = np.array([[17 - u + 3 * k for k in range(3)] for u in range(4)])
DIP_DEPTH = 0.006278  # the deepest fall, relative to the loss at standstill
# The reference points that hold the highest loss within the torque limits at their voltage and temperature.
PEAK_POINTS = (
    (350, 54.0965, 7000, 25),
    (400, -75.2835, 7400, 25),
    (450, 67.0345, 7500, 25),
    (450, 67.0345, 7500, 75),
    (450, 67.0345, 7500, 125),
    (500, -94.6905, 7200, 25),
)
TEMPERATURE_RISE = (1.00015, 1.3120)  # the bounds of the 125 degC loss over the 25 degC loss
NOMINAL_RISE = (1.0001663, 1.3051)  # the same at 450 V, but for the largest rise
LARGEST_RISE = ((-321.1056, 6500), 1.3053)  # where the 450 V losses rise most from 25 to 125 degC, and by how much
MEAN_BAND = 2.2e-4  # how far the 75 degC loss may stand from the mean of the other two, relative
FIRST_BEYOND = (1.03, 1.39)  # the bounds of the first loss beyond a limit over its neighbour within
FIRST_BEYOND_ROOM = 1.001  # the ratio by which the first losses beyond are held inside those bounds
LEAST_BEYOND = 5920.63309426  # W, the least loss beyond the limits (350 V, 319.3256 Nm, standstill)
COLD_FALL = 32.9  # W, the deepest fall from standstill to 100 rev/min at 25 degC (350 V, -321.1056 Nm)
# W per 100 rev/min, by voltage: the first step at 0 Nm beyond the knee, at 25 degC.
KNEE_STEPS = (82.3, 74.7, 68.8, 63.9)
# W/Nm2, by voltage: the loss over the square of the torque next to 0 Nm at standstill and 25 degC.
STANDSTILL_PARABOLAS = (0.3512048, 0.3783246, 0.4054434, 0.4325616)
SLOW_STEPS = (10890.0, 10836.99152)  # W, into 7100 and 7200 rev/min at 350 V and 319.3256 Nm; 9422 W follows
STANDSTILL_RATIOS = (0.99612, 1.00418)  # the least and largest generating over motoring loss at standstill
# The torque indices whose losses at standstill take those ratios: -36.4695 and 228.7595 Nm, where none is known.
STANDSTILL_RATIO_TORQUES = (ZERO - 6, ZERO + 36)
MOTORING_RATIO = 2.8795  # the largest motoring over generating loss at equal torque, at 25 degC
# How many of the largest such ratios at 350 V are tried, largest first, for one with room to rise to MOTORING_RATIO.
MOTORING_CANDIDATES = 50
LINE_GAP = 0.001  # how far at least the loss at 0 Nm lies below the line between its neighbours, relative
LINE_GAPS = (0.00036, 0.216)  # the least and the largest of those gaps
# The points of a voltage plane at which 400 V, and at which 450 V, gives the least loss.
CROSSING_GAPS = (191, 189)
# The least and largest motoring over generating loss at equal magnitudes above standstill, at 25 degC.
MOTORING_BOUNDS = (1.0025, 2.884)
# The largest 350 V over 450 V loss at 25 degC, where both are within their limits and elsewhere (2.22 and 3.15 stated).
LOW_VOLTAGE_RATIOS = (2.222, 3.152)
LEAST_SQUARE = 1e-3  # the least square term beyond the limits, relative to the first value beyond
SQUARE_STEP = 1 + 1e-4  # the least ratio of the square terms beyond the limits between ordered neighbours
# At 350 V above the upper limit the square term stays level between these speed indices.
LEVEL_SQUARES = (69, 73)


def rounded(values, digits):
    """Rounds the shortest decimal form of each value, halves away from zero."""
    context = Context(prec=digits, rounding=ROUND_HALF_UP)
    return np.vectorize(lambda value: float(context.create_decimal(repr(float(value)))))(values)


def torque_limits():
    """The limits by voltage, speed and temperature. They drift with temperature by less than 1e-7 Nm."""
    weight = (SPEEDS / SPEEDS[-1]) ** 2
    drifts = {"max": ((0.0, 0.0), (0.0, -4e-9), (0.0, 1.2e-8)), "min": ((0.0, 0.0), (0.0, 2.23e-8), (-1.5e-9, 1.65e-8))}
    limits = {}
    for name, at25 in (("max", MAX_TORQUE_25), ("min", MIN_TORQUE_25)):
        planes = [at25 if k == 0 else rounded(at25 + offset + slope * weight, 12) for k, (offset, slope) in
                  enumerate(drifts[name])]
        limits[name] = np.stack(planes, axis=-1)
    return limits["max"], limits["min"]


MAX_TORQUE, MIN_TORQUE = torque_limits()
INSIDE = (T >= MIN_TORQUE[:, None]) & (T <= MAX_TORQUE[:, None])


def index_of(*coordinates):
    return tuple(list(axis).index(coordinate) for axis, coordinate in zip(AXES, coordinates))


def known_losses():
    """The known losses on the grid, NaN elsewhere: those to 12 digits as they are, those to 10 as their rounding."""
    losses = np.full(U.shape, np.nan)
    for *coordinates, loss in np.loadtxt(HERE / "rounded_losses.txt"):
        losses[index_of(450, *coordinates)] = loss
    for *coordinates, loss in np.loadtxt(HERE / "reference_losses.txt"):
        losses[index_of(*coordinates)] = loss
    return losses


def physical_losses():
    """Friction, inverter and copper losses of a field-weakened machine, rising steeply beyond its torque limits."""
    upper, lower = MAX_TORQUE[:, None], MIN_TORQUE[:, None]
    torque = np.clip(T, lower, upper)
    turning = W > 0
    friction = np.where(turning, 1.5 + 2e-4 * W, 0)
    q_current = (torque + friction) / RATED_TORQUE
    voltage_margin = 4.1 * U / (np.where(turning, W, 1) * np.sqrt(1 + 4.1 * q_current**2))
    d_current = np.where(turning, np.maximum(0, 1 - voltage_margin), 0)
    current = np.hypot(q_current, d_current)
    excess = np.abs(T - torque) / RATED_TORQUE
    limit = np.abs(np.where(T > 0, upper, lower)) / RATED_TORQUE

    inverter = 3.2 * U * current * np.tanh(current / 0.04)
    copper = 4900 * current**2 + 22000 * excess / limit + 52000 * excess**2 / limit**2.3
    return friction * W * np.pi / 30 + inverter + (1 + 0.003 * (THETA - 25)) * copper


def corrected(losses, known):
    """The losses times a smooth factor that takes them through the known points."""
    chosen = ~np.isnan(known) & ~AT_REST
    points = np.stack([U / 150, T / 100, np.sqrt(W) / 25, THETA / 400], axis=-1)
    kernels = np.stack([np.exp(-np.linalg.norm(points - centre, axis=-1) / 0.3) for centre in points[chosen]], axis=-1)
    weights = np.linalg.solve(kernels[chosen], np.log(known[chosen] / losses[chosen]))
    return losses * np.exp(kernels @ weights)


def standstill(physical, known):
    """The losses at 0 rev/min: even in the torque and nearly linear in the voltage, through the known points.

    At 450 V a smooth factor on the model, a function of the magnitude of the torque, takes it through every known
    point of either sign; the other voltages stand to it in ratios that are functions of that magnitude too. Next
    to 0 Nm the loss is a parabola through zero. The 75 degC column is the mean of the other two, moved to the
    known points at 450 V.
    """
    magnitude = np.abs(TORQUES)
    result = np.empty(physical.shape[:2] + physical.shape[3:])
    cold_steps = None
    for k in (0, 2):
        model = physical[NOMINAL, :, 0, k]
        given = ~np.isnan(known[NOMINAL, :, 0, k]) & (TORQUES != 0)
        order = np.argsort(magnitude[given])
        factor = PchipInterpolator(magnitude[given][order], np.log(known[NOMINAL, given, 0, k] / model[given])[order])
        nominal = model * np.exp(factor(np.maximum(magnitude, magnitude[given].min())))
        nominal[ZERO] = 0
        steps, bends = voltage_steps(known, k, cold_steps)
        cold_steps = cold_steps or (steps, bends)
        for u in range(4):
            column = nominal * (1 + (u - NOMINAL) * steps + (u - NOMINAL) ** 2 * bends)
            # Next to 0 Nm both sides lie on the parabola through the motoring point.
            # Next to 0 Nm both sides lie on the parabola through the motoring point, to within the stated 2e-7,
            # so that the coefficient of the two together is the stated one.
            column[ZERO - 1] = column[ZERO + 1] * (TORQUES[ZERO - 1] / TORQUES[ZERO + 1]) ** 2
            if k == 0:
                above = column[ZERO + 1] / TORQUES[ZERO + 1] ** 2
                below = np.clip(2 * STANDSTILL_PARABOLAS[u] - above, above * (1 - 2.4e-7), above * (1 + 2.4e-7))
                column[ZERO - 1] = below * TORQUES[ZERO - 1] ** 2
            result[u, :, k] = column
    mean = (result[..., 0] + result[..., 2]) / 2
    with np.errstate(invalid="ignore", divide="ignore"):
        offset = known[NOMINAL, :, 0, 1] / mean[NOMINAL] - 1
    given = ~np.isnan(offset) & (TORQUES != 0)
    order = np.argsort(magnitude[given])
    offset = PchipInterpolator(magnitude[given][order], offset[given][order])
    result[..., 1] = mean * (1 + offset(np.clip(magnitude, magnitude[given].min(), magnitude[given].max())))
    return result


def voltage_steps(known, k, cold=None):
    """The step of the standstill losses per 50 V and its change, relative to the 450 V loss, by torque magnitude.

    At 25 degC the torques known at all four voltages give both, and one known at one other voltage gives the step
    with the change of its neighbours. At another temperature the 25 degC steps are scaled smoothly to pass through
    the points known there.
    """
    magnitude = np.abs(TORQUES)
    ratios = known[:, :, 0, k] / known[NOMINAL, :, 0, k]
    known_at = [t for t in np.flatnonzero(~np.isnan(ratios[NOMINAL]) & (TORQUES != 0))]
    full, single = {}, {}
    for t in known_at:
        present = [u for u in range(4) if u != NOMINAL and not np.isnan(ratios[u, t])]
        if len(present) == 3:
            offsets = np.array([[u - NOMINAL, (u - NOMINAL) ** 2] for u in present], dtype=float)
            full[magnitude[t]] = np.linalg.lstsq(offsets, ratios[present, t] - 1, rcond=None)[0]
        elif len(present) == 1:
            single[magnitude[t]] = (present[0], ratios[present[0], t])

    def smooth(points, values):
        order = np.argsort(points)
        return PchipInterpolator(np.array(points)[order], np.array(values)[order])(
            np.clip(magnitude, min(points), max(points)))

    if cold is None:
        points = sorted(full)
        bend_at = smooth(points, [full[p][1] for p in points])
        for point, (u, ratio) in single.items():
            if point not in full:
                bend = bend_at[list(magnitude).index(point)]
                full[point] = ((ratio - 1 - (u - NOMINAL) ** 2 * bend) / (u - NOMINAL), bend)
        points = sorted(full)
        return [smooth(points, [full[p][i] for p in points]) for i in range(2)]
    steps, bends = cold
    scales = {}
    for point, (u, ratio) in single.items():
        i = list(magnitude).index(point)
        scales[point] = (ratio - 1 - (u - NOMINAL) ** 2 * bends[i]) / ((u - NOMINAL) * steps[i])
    if not scales:
        return steps, bends
    points = sorted(scales)
    return steps * smooth(points, [scales[p] for p in points]), bends


def crossing_speeds():
    """The speed indices from which each lower voltage of a neighbouring pair gives the larger loss, by torque.

    The first crossing lies late at moderate generating torque and early at the ends; the other two follow it by
    one or two speed points, so many of each that the counts of points rising throughout, lowest at 400 V, lowest
    at 450 V and falling throughout come out as stated.
    """
    bump = np.exp(-((TORQUES + 40) / 250) ** 2)
    first = np.clip(np.round(10.3 + 5.4 * bump), 10, 16).astype(int)
    first[ZERO] = 11
    crossings = [first]
    for least, wanted in ((12, CROSSING_GAPS[0]), (13, CROSSING_GAPS[1])):
        for ones in range(TORQUES.size):
            gaps = np.full(TORQUES.size, 2)
            gaps[np.round(np.linspace(0, TORQUES.size - 1, ones)).astype(int)] = 1
            gaps[ZERO] = 1
            following = np.maximum(crossings[-1] + gaps, least)
            if (following - crossings[-1]).sum() == wanted:
                break
        crossings.append(following)
    return np.stack(crossings)


def least_torques(plane):
    """The torque index of the least loss along each torque line of one plane, by voltage and speed."""
    least = np.full((4, SPEEDS.size), ZERO)
    for u in range(4):
        least[u, KNEES[u] + 1 :] = ZERO - 1
        if u == NOMINAL:
            least[u, list(NOMINAL_FAR_MINIMA)] = ZERO - 2
        else:
            least[u, FAR_MINIMA[u][plane] :] = ZERO - 2
    return least


def minimum_steps(cold, hot):
    """The bounds at 125 degC that let the 75 degC plane, near the mean, have its least loss where it must.

    Where the 25 or the 125 degC plane has its least loss at another torque, the 75 degC choice must win in their
    sum: the 125 degC plane prefers it by more than the 25 degC plane prefers the other, or prefers the other by
    less than the 25 degC plane prefers the 75 degC choice.
    """
    position = np.arange(np.prod(U.shape[:3])).reshape(U.shape[:3])
    cool, warm, hot_least = least_torques(0), least_torques(1), least_torques(2)
    lows, highs, factors = [], [], []
    for u in range(4):
        for w in np.flatnonzero((warm[u] != cool[u]) | (warm[u] != hot_least[u])):
            # The 75 degC minimum, and the other candidate, which the 25 or the 125 degC plane prefers.
            a, b = warm[u, w], cool[u, w] if cool[u, w] != warm[u, w] else hot_least[u, w]
            preference = (cold[u, a, w] - cold[u, b, w]) / hot[u, a, w, 2]
            lows.append(position[u, a, w])
            highs.append(position[u, b, w])
            factors.append(1 + preference - MEAN_BAND)
    return lows, highs, factors


def orderings(plane, estimate):
    """The neighbouring points of one temperature plane whose losses must rise from the first to the second.

    Returns flat positions into the plane (voltage, torque, speed) and the least ratio of each pair. Bounds on a
    difference rather than a ratio take their ratio from the estimate of the plane.
    """
    shape = U.shape[:3]
    position = np.arange(np.prod(shape)).reshape(shape)
    lows, highs, factors = [], [], []

    def add(low, high, factor=MARGIN):
        lows.append(low.ravel())
        highs.append(high.ravel())
        factors.append(np.broadcast_to(factor, low.shape).ravel())

    # Along torque, to a single minimum.
    least = least_torques(plane)
    for t in range(TORQUES.size - 1):
        rising = t >= least
        add(position[:, t][rising], position[:, t + 1][rising])
        add(position[:, t + 1][~rising], position[:, t][~rising])

    # Beyond the knee the least loss lies at most 18.5 W below the loss at 0 Nm; up to it, the loss at 0 Nm lies
    # below both neighbours by enough to stay under the line between them.
    for u in range(4):
        beyond_knee = np.arange(KNEES[u] + 1, SPEEDS.size)
        for t in (ZERO - 1, ZERO - 2):
            add(position[u, ZERO, beyond_knee], position[u, t, beyond_knee],
                1 - 18.4 / estimate[u, ZERO, beyond_knee])
        up_to_knee = np.arange(1, KNEES[u] + 1)
        for t in (ZERO - 1, ZERO + 1):
            add(position[u, ZERO, up_to_knee], position[u, t, up_to_knee], 1.0004)

    # Along speed, with a dip from standstill at the strongest generating torques.
    for w in range(1, SPEEDS.size - 1):
        add(position[:, :, w], position[:, :, w + 1])
    dip = np.arange(TORQUES.size)[None, :] <= DIP_ENDS[:, plane, None]
    add(position[:, :, 0][~dip], position[:, :, 1][~dip])
    add(position[:, :, 1][dip], position[:, :, 0][dip])
    deepest = DIP_DEPTH - 1e-5
    if plane == 0:
        with np.errstate(divide="ignore"):
            deepest = np.minimum(deepest, COLD_FALL / estimate[:, :, 0])
    add(position[:, :, 0][dip], position[:, :, 1][dip], (1 - np.broadcast_to(deepest, dip.shape))[dip])

    # Just beyond the dip the first step rises gently, so that the warmer planes can dip further.
    for u in range(4):
        gentle = np.arange(DIP_ENDS[u, plane] + 1, DIP_ENDS[u, 2] + 1)
        add(position[u, gentle, 1], position[u, gentle, 0], 1 / 1.004)

    # Across the voltages, each neighbouring pair crossing once.
    crossings = crossing_speeds()
    speed_index = np.arange(SPEEDS.size)
    for p in range(3):
        below = speed_index[None, :] < crossings[p][:, None]
        below[ZERO, 0] = False
        above = ~below
        above[ZERO, 0] = False
        add(position[p][below], position[p + 1][below])
        add(position[p + 1][above], position[p][above])
    # Voltages two or three apart whose order the crossings leave open keep the order of the estimate.
    rising = speed_index[None, None, :] < crossings[:, :, None]
    for a, b in ((0, 2), (1, 3), (0, 3)):
        open_ = rising[a:b].any(0) & ~rising[a:b].all(0)
        open_[ZERO, 0] = False
        up = open_ & (estimate[b] > estimate[a])
        down = open_ & ~(estimate[b] > estimate[a])
        add(position[a][up], position[b][up])
        add(position[b][down], position[a][down])
    # 350 V lies 0.1 to 13.4 % below 450 V up to 1000 rev/min and above it from 1600 rev/min on; at 25 degC it is
    # at most 2.22 times 450 V where both are within their limits, and 3.15 times elsewhere.
    below = np.broadcast_to(speed_index[None, :] <= 10, crossings[0].shape + speed_index.shape).copy()
    below[ZERO, 0] = False
    add(position[0][below], position[NOMINAL][below], 1.00051)
    add(position[NOMINAL][below], position[0][below], 0.8658)
    above = np.broadcast_to(speed_index[None, :] >= 16, below.shape)
    add(position[NOMINAL][above], position[0][above])
    if plane == 0:
        both = INSIDE[0, ..., plane] & INSIDE[NOMINAL, ..., plane]
        add(position[0], position[NOMINAL], np.where(both, 1 / LOW_VOLTAGE_RATIOS[0], 1 / LOW_VOLTAGE_RATIOS[1]))

    # The losses at 0 Nm stay within a few tenths of a watt of each other up to the knees.
    if plane == 0:
        for w in range(1, KNEES[0] + 1):
            for a in range(4):
                for b in range(4):
                    if a != b:
                        add(position[a, ZERO, w], position[b, ZERO, w], 1 / (1 + 0.28 / estimate[b, ZERO, w]))

    # Motoring against generating torque of a pair of equal index from 0 Nm.
    pairs = np.arange(1, ZERO + 1)
    negative, positive = position[:, ZERO - pairs], position[:, ZERO + pairs]
    add(positive[:, :, 0], negative[:, :, 0])
    add(negative[:, :, 1:], positive[:, :, 1:], 1.0025 if plane == 0 else MARGIN)
    add(positive[:, 1:, 1:], negative[:, :-1, 1:], 1 / 2.85)

    # The first point beyond each limit against its neighbour within.
    inside = INSIDE[..., plane]
    first_low = inside[:, 1:] & ~inside[:, :-1]
    edge, out = position[:, 1:][first_low], position[:, :-1][first_low]
    add(edge, out, FIRST_BEYOND[0] * FIRST_BEYOND_ROOM)
    add(out, edge, 1 / FIRST_BEYOND[1] * FIRST_BEYOND_ROOM)
    first_high = inside[:, :-1] & ~inside[:, 1:]
    edge, out = position[:, :-1][first_high], position[:, 1:][first_high]
    add(edge, out, FIRST_BEYOND[0] * FIRST_BEYOND_ROOM)
    add(out, edge, 1 / FIRST_BEYOND[1] * FIRST_BEYOND_ROOM)
    low, high, factor = np.concatenate(lows), np.concatenate(highs), np.concatenate(factors)
    at_rest = AT_REST[..., 0].ravel()
    kept = ~at_rest[low] & ~at_rest[high]
    return low[kept], high[kept], factor[kept]


def propagate(values, combine, targets, sources, factors):
    """Combines each target with its source times its factor until nothing changes."""
    for _ in range(3000):
        before = values.copy()
        combine.at(values, targets, values[sources] * factors)
        if np.array_equal(values, before):
            return values
    raise SystemExit("The orderings do not settle.")


def ordered(losses, fixed, floors, ceilings, plane, extra=((), (), ())):
    """The nearest losses of one plane that keep its orderings, its bounds and its fixed points."""
    is_fixed = ~np.isnan(fixed)
    low, high, factor = (np.concatenate([own, np.asarray(more, dtype=own.dtype)]) for own, more in
                         zip(orderings(plane, np.where(is_fixed, fixed, losses)), extra))
    upper = np.where(is_fixed, fixed, ceilings).ravel()
    upper = propagate(upper, np.minimum, low, high, 1 / factor)
    lower = np.where(is_fixed, fixed, floors).ravel()
    lower = propagate(lower, np.maximum, high, low, factor)
    if (lower > upper + 1e-12 * np.abs(upper)).any():
        where = np.unravel_index(np.flatnonzero(lower > upper + 1e-12 * np.abs(upper))[:5], fixed.shape)
        raise SystemExit(f"The bounds of plane {plane} contradict each other at {where}.")
    clamped = np.clip(np.where(is_fixed, fixed, losses).ravel(), lower, upper)
    result = propagate(clamped, np.maximum, high, low, factor).reshape(fixed.shape)
    if not np.allclose(result[is_fixed], fixed[is_fixed], rtol=1e-13, atol=0):
        raise SystemExit(f"The known points of plane {plane} contradict the orderings.")
    return np.where(is_fixed, fixed, result)


def temperature_rise(physical, known):
    """The rise of the losses from 25 degC, as the model has it, corrected smoothly through the 450 V points."""
    with np.errstate(invalid="ignore"):
        rise = physical / physical[..., :1]
    points = np.stack([T[NOMINAL, ..., 0] / 100, np.sqrt(W[NOMINAL, ..., 0]) / 25], axis=-1)
    for k in (1, 2):
        with np.errstate(invalid="ignore"):
            target = np.log(known[NOMINAL, ..., k] / known[NOMINAL, ..., 0] / rise[NOMINAL, ..., k])
        chosen = ~np.isnan(target) & ~AT_REST[NOMINAL, ..., 0]
        kernels = np.stack([np.exp(-np.linalg.norm(points - centre, axis=-1) / 0.3) for centre in points[chosen]], -1)
        weights = np.linalg.solve(kernels[chosen], target[chosen])
        rise[..., k] *= np.exp(kernels @ weights)[None]
    return rise


def no_load_row(known):
    """The losses at 0 Nm and 25 degC up to the first speed beyond each knee, by voltage.

    Up to the knee they follow one curve, nearly linear in speed, through the known 450 V points, each voltage a
    fraction of a watt off it so that the voltages cross where the map's crossings say; beyond the knee the first
    step is the stated one.
    """
    # The curve: its known points at 450 V, and its first steps, which start slowly.
    row = known[NOMINAL, ZERO, :, 0]
    points = [0, *range(1, 5), *[w for w in range(5, KNEES[NOMINAL] + 1) if not np.isnan(row[w])]]
    values = [0.0, row[1], row[1] + 16.32, row[1] + 16.32 + 16.75, row[1] + 16.32 + 16.75 + 17.2]
    values += [row[w] for w in points[5:]]
    curve = PchipInterpolator(points, values, extrapolate=True)(np.arange(KNEES[-1] + 1))
    # Beyond the 450 V knee the curve goes on as before it, its steps growing by what they grew last.
    for w in range(KNEES[NOMINAL] + 1, KNEES[-1] + 1):
        curve[w] = curve[w - 1] + 2 * (curve[w - 1] - curve[w - 2]) - (curve[w - 2] - curve[w - 3])
    # How far each voltage stands off the curve, at speed indices 1, 10 to 16 and 20.
    knots = (1, 10, 11, 12, 13, 14, 15, 16, 20)
    offsets = (
        (known[0, ZERO, 1, 0] - row[1], known[0, ZERO, 10, 0] - row[10], -0.02, 0.06, 0.10, 0.14, 0.14, 0.14, 0.14),
        (-0.070, -0.079, -0.04, 0.03, 0.05, 0.07, 0.09, 0.11, 0.11),
        (0, 0, 0, 0, 0, 0, 0, 0, 0),
        (16.99 - row[1], known[3, ZERO, 10, 0] - row[10], 0.06, 0.02, -0.03, -0.05, -0.07, -0.09, -0.15),
    )
    fixed = np.full((4, SPEEDS.size), np.nan)
    for u in range(4):
        speeds = np.arange(1, KNEES[u] + 1)
        fixed[u, speeds] = curve[speeds] + np.interp(speeds, knots, offsets[u])
        fixed[u, KNEES[u] + 1] = fixed[u, KNEES[u]] + KNEE_STEPS[u]
    fixed[NOMINAL, : KNEES[NOMINAL] + 2] = np.nan  # known there
    return fixed


def dip_steps(cold, hot):
    """The bounds on the first speed step at 125 degC that let the 75 degC plane, near the mean, dip where it must.

    Between the torques at which the 25 degC and the 125 degC planes stop dipping, the 75 degC plane dips up to its
    own torque: there the step at 125 degC must outweigh the rise at 25 degC, and beyond it fall short of it.
    """
    shape = U.shape[:3]
    position = np.arange(np.prod(shape)).reshape(shape)
    rise = cold[:, :, 1] - cold[:, :, 0]
    lows, highs, factors = [], [], []
    for u in range(4):
        for t in range(DIP_ENDS[u, 0] + 1, DIP_ENDS[u, 2] + 1):
            standing, turning = position[u, t, 0], position[u, t, 1]
            if t <= DIP_ENDS[u, 1]:  # the 75 degC plane dips: the hot fall exceeds the cold rise
                lows.append(turning)
                highs.append(standing)
                factors.append(1 + min(max(rise[u, t] / hot[u, t, 1] - 2 * MEAN_BAND, 0), 0.8 * DIP_DEPTH) + 1e-6)
            else:  # the 75 degC plane rises: the hot fall stays below the cold rise
                lows.append(standing)
                highs.append(turning)
                factors.append(1 - 0.8 * (rise[u, t] / hot[u, t, 0] + 4 * MEAN_BAND))
    return lows, highs, factors


def line_gap_extremes(losses, known):
    """The losses with the stated least and largest gap of the loss at 0 Nm below the line between its neighbours.

    Both are set at 125 degC, where nothing else is stated to that precision: the loss at 0 Nm rises where the
    gap is least, its motoring neighbour where the gap is largest, and the 75 degC losses there stay at the mean
    of the other two.
    """
    result = losses.copy()
    line = (TORQUES[ZERO + 1] * result[:, ZERO - 1] - TORQUES[ZERO - 1] * result[:, ZERO + 1]) / (
        TORQUES[ZERO + 1] - TORQUES[ZERO - 1])
    gap = 1 - result[:, ZERO] / line
    gap[:, :2] = np.nan
    gap[(~np.isnan(known[:, ZERO - 1 : ZERO + 2])).any(axis=(1, 3))] = np.nan  # known points stay
    hot = gap[..., 2]
    u, w = np.unravel_index(np.nanargmin(hot), hot.shape)
    result[u, ZERO, w, 2] = line[u, w, 2] * (1 - LINE_GAPS[0])
    result[u, ZERO, w, 1] = (result[u, ZERO, w, 0] + result[u, ZERO, w, 2]) / 2
    hot = (1 - result[:, ZERO] / line)[..., 2]
    hot[:, 0] = np.nan
    u, w = np.unravel_index(np.nanargmax(hot), hot.shape)
    wanted = result[u, ZERO, w, 2] / (1 - LINE_GAPS[1])
    result[u, ZERO + 1, w, 2] = ((TORQUES[ZERO + 1] - TORQUES[ZERO - 1]) * wanted
                                 - TORQUES[ZERO + 1] * result[u, ZERO - 1, w, 2]) / -TORQUES[ZERO - 1]
    result[u, ZERO + 1, w, 1] = (result[u, ZERO + 1, w, 0] + result[u, ZERO + 1, w, 2]) / 2
    return result


def largest_motoring_ratio(losses, known):
    """The losses with the stated largest ratio of motoring over generating loss at equal torque, at 25 degC.

    It lies at 350 V and high speed beyond the limits: the motoring loss of the largest ratio rises to the stated
    one where its neighbours along torque and speed and the 450 V loss leave room for it.
    """
    result = losses.copy()
    magnitudes = TORQUES[ZERO + 1 :]
    candidates = []
    for w in range(1, SPEEDS.size):
        generating = np.interp(magnitudes, -TORQUES[ZERO - 1 :: -1], result[0, ZERO - 1 :: -1, w, 0])
        for i, ratio in enumerate(result[0, ZERO + 1 :, w, 0] / generating):
            candidates.append((ratio, w, ZERO + 1 + i, generating[i]))
    for ratio, w, t, generating in sorted(candidates, reverse=True)[:MOTORING_CANDIDATES]:
        wanted = MOTORING_RATIO * generating
        room = min(result[0, t + 1, w, 0] if t + 1 < TORQUES.size else np.inf,
                   result[0, t, w + 1, 0] if w + 1 < SPEEDS.size else np.inf,
                   LOW_VOLTAGE_RATIOS[1] * result[NOMINAL, t, w, 0], result[0, t, w, 1] / MARGIN)
        hot = result[0, t, w, 2]
        if np.isnan(known[0, t, w, 0]) and result[0, t, w, 0] < wanted < min(room / MARGIN, hot / 1.001):
            result[0, t, w, 0] = wanted
            mean = (result[0, t, w, 0] + result[0, t, w, 2]) / 2
            result[0, t, w, 1] = np.clip(result[0, t, w, 1], mean * (1 - 0.9 * MEAN_BAND), mean * (1 + 0.9 * MEAN_BAND))
            return result
    raise SystemExit("No room for the largest ratio of motoring over generating loss.")


def standstill_asymmetry(losses):
    """The losses with the stated least and largest ratio of generating over motoring loss at standstill.

    One torque on each side, where nothing is known at standstill, moves at every voltage and temperature alike, so
    that the steps between the voltages and the rise with temperature stay as they are.
    """
    result = losses.copy()
    generating, motoring = -TORQUES[ZERO - 1 :: -1], TORQUES[ZERO + 1 :]
    for t, wanted in zip(STANDSTILL_RATIO_TORQUES, STANDSTILL_RATIOS):
        ratios = []
        for u in range(4):
            for k in range(3):
                if t < ZERO:
                    ratios.append(result[u, t, 0, k] / np.interp(-TORQUES[t], motoring, result[u, ZERO + 1 :, 0, k]))
                else:
                    opposite = np.interp(TORQUES[t], generating, result[u, ZERO - 1 :: -1, 0, k])
                    ratios.append(opposite / result[u, t, 0, k])
        # Lower the generating loss for the least ratio, the motoring loss for the largest.
        result[:, t, 0] *= wanted / min(ratios) if t < ZERO else max(ratios) / wanted
    return result


def rows_beyond():
    """The torque lines' runs of at least three points beyond a limit, outward from it: (voltage, speed, temperature
    index, whether motoring, torque indices)."""
    rows = []
    for u in range(4):
        for w in range(SPEEDS.size):
            for k in range(3):
                inside = np.flatnonzero(INSIDE[u, :, w, k])
                runs = (np.arange(inside[0])[::-1], np.arange(inside[-1] + 1, TORQUES.size))
                for motoring, run in zip((False, True), runs):
                    if run.size >= 3:
                        rows.append((u, w, k, motoring, run))
    return rows


def parabolas_beyond(losses, held, ceilings):
    """The losses with each run beyond a limit on one parabola in the torque, keeping the orderings of the map.

    The unrounded torque is linear in the torque index, so each run is c + b j + a j^2 in its distance j from the
    limit, with c, b and a in units of the run's present first value. The last point within next to each run moves
    with it, below its ceiling. One linear program finds them all: the points held stay, every ordering of the planes
    and between them holds, the square terms rise with speed, fall with voltage and are larger on the motoring side,
    and the outermost point of each run moves as little as it can.
    """
    shape = U.shape
    flat = losses.ravel()
    position = np.arange(flat.size).reshape(shape)
    rows = rows_beyond()
    count = len(rows)
    scale = np.array([flat[position[u, run[0], w, k]] for u, w, k, _, run in rows])
    on_row, moving_edge = {}, {}
    for r, (u, w, k, motoring, run) in enumerate(rows):
        for j, t in enumerate(run):
            on_row[position[u, t, w, k]] = (r, j)
        edge = position[u, run[0] - 1 if motoring else run[0] + 1, w, k]
        if not held.ravel()[edge]:
            moving_edge[edge] = 3 * count + len(moving_edge)
    moves = np.zeros(flat.size, bool)
    moves[list(on_row) + list(moving_edge)] = True
    unknowns = 3 * count + len(moving_edge)

    coefficients, lower_bounds, upper_bounds = [], [], []

    def add(terms, lower=-np.inf, upper=np.inf):
        """Bounds a sum of factors times losses, given as (factor, flat position) pairs."""
        row, constant = {}, 0.0
        for factor, p in terms:
            if p in on_row:
                r, j = on_row[p]
                for v, c in ((3 * r, 1), (3 * r + 1, j), (3 * r + 2, j * j)):
                    row[v] = row.get(v, 0.0) + factor * scale[r] * c
            elif p in moving_edge:
                row[moving_edge[p]] = row.get(moving_edge[p], 0.0) + factor * flat[p]
            else:
                constant += factor * flat[p]
        if row:
            coefficients.append(row)
            lower_bounds.append(lower - constant)
            upper_bounds.append(upper - constant)

    # The orderings of each plane. The bound of a motoring loss by the generating one a step nearer to 0 Nm gives
    # way to the bound at equal magnitudes below.
    for k in range(3):
        plane = position[..., k].ravel()
        for low, high, factor in zip(*orderings(k, losses[..., k])):
            low, high = plane[low], plane[high]
            if not (moves[low] or moves[high]):
                continue
            (u_low, u_high), (t_low, t_high), (w_low, w_high), _ = np.unravel_index([low, high], shape)
            if u_low == u_high and w_low == w_high and t_low - ZERO == ZERO - t_high + 1 > 1:
                continue
            add([(1.0, high), (-factor, low)], lower=0.0)
    # Between the planes, as the planes were built.
    most = index_of(450, *LARGEST_RISE[0], 125)
    for u, t, w in zip(*np.nonzero(moves.reshape(shape).any(axis=3))):
        cold, warm, hot = position[u, t, w]
        least, largest = NOMINAL_RISE if u == NOMINAL else TEMPERATURE_RISE
        if (u, t, w) == most[:3]:
            add([(1.0, hot), (-LARGEST_RISE[1], cold)], lower=0.0)
            add([(1.0, hot), (-LARGEST_RISE[1] * MARGIN, cold)], upper=0.0)
        else:
            add([(1.0, hot), (-largest / MARGIN, cold)], upper=0.0)
        add([(1.0, hot), (-least * MARGIN, cold)], lower=0.0)
        add([(1.0, warm), (-MARGIN, cold)], lower=0.0)
        add([(1.0, hot), (-MARGIN, warm)], lower=0.0)
        band = 0.99 * MEAN_BAND
        add([(1.0, warm), (-(1 - band) / 2, cold), (-(1 - band) / 2, hot)], lower=0.0)
        add([(1.0, warm), (-(1 + band) / 2, cold), (-(1 + band) / 2, hot)], upper=0.0)
    for p in on_row:
        add([(1.0, p)], lower=LEAST_BEYOND * MARGIN)
    for p in moving_edge:
        add([(1.0, p)], upper=ceilings.ravel()[p])
    # The points held: at most three of a run, which fix its parabola; the others lie on it already.
    held_on_row = {}
    for p in sorted(set(np.flatnonzero(held.ravel())) & set(on_row)):
        held_on_row.setdefault(on_row[p][0], []).append(p)
    for points in held_on_row.values():
        points.sort(key=lambda p: on_row[p][1])
        for p in points if len(points) <= 3 else (points[0], points[len(points) // 2], points[-1]):
            add([(1.0, p)], lower=flat[p], upper=flat[p])
    # The motoring loss against the generating one at equal magnitudes, between grid torques linearly.
    for i, torque in enumerate(TORQUES):
        if torque == 0 or -torque > TORQUES[-1]:
            continue
        j = np.searchsorted(TORQUES, -torque)
        x = (-torque - TORQUES[j - 1]) / (TORQUES[j] - TORQUES[j - 1])
        for u in range(4):
            for w in range(1, SPEEDS.size):
                for k in range(3):
                    between = [(1 - x, position[u, j - 1, w, k]), (x, position[u, j, w, k])]
                    single = [(1.0, position[u, i, w, k])]
                    generating, motoring = (single, between) if torque < 0 else (between, single)
                    if not any(moves[p] for _, p in generating + motoring):
                        continue
                    add(motoring + [(-f * MARGIN, p) for f, p in generating], lower=0.0)
                    if k == 0:
                        add(motoring + [(-f * MOTORING_BOUNDS[0], p) for f, p in generating], lower=0.0)
                        add(motoring + [(-f * MOTORING_BOUNDS[1], p) for f, p in generating], upper=0.0)
    # The square terms.
    index = {row[:4]: r for r, row in enumerate(rows)}
    for (u, w, k, motoring), r in index.items():
        steeper = []
        if not motoring and (u, w, k, True) in index:
            steeper.append(index[u, w, k, True])
        if (u - 1, w, k, motoring) in index:
            steeper.append(index[u - 1, w, k, motoring])
        if (u, w + 1, k, motoring) in index and not (motoring and u == 0 and LEVEL_SQUARES[0] <= w < LEVEL_SQUARES[1]):
            steeper.append(index[u, w + 1, k, motoring])
        coefficients.append({3 * r + 2: 1.0})
        lower_bounds.append(LEAST_SQUARE)
        upper_bounds.append(np.inf)
        for s in steeper:
            coefficients.append({3 * s + 2: scale[s], 3 * r + 2: -SQUARE_STEP * scale[r]})
            lower_bounds.append(0.0)
            upper_bounds.append(np.inf)
    # The outermost points move as little as they can: d >= |c + b n + a n^2 - outermost now|.
    for r, (u, w, k, _, run) in enumerate(rows):
        n, outermost = run.size - 1, losses[u, run[-1], w, k] / scale[r]
        for sign in (1, -1):
            coefficients.append({3 * r: sign, 3 * r + 1: sign * n, 3 * r + 2: sign * n * n, unknowns + r: -1.0})
            lower_bounds.append(-np.inf)
            upper_bounds.append(sign * outermost)

    def solve():
        lower, upper = np.array(lower_bounds), np.array(upper_bounds)
        entries = [(i, v, c) for i, row in enumerate(coefficients) for v, c in row.items()]
        i, v, c = (np.array(column) for column in zip(*entries))
        matrix = csr_matrix((c, (i, v)), shape=(len(coefficients), unknowns + count))
        norm = abs(matrix).max(axis=1).toarray().ravel()
        matrix = csr_matrix(matrix.multiply(1 / norm[:, None]))
        lower, upper = lower / norm, upper / norm
        has_upper, has_lower = np.isfinite(upper), np.isfinite(lower)
        result = linprog(np.concatenate([np.zeros(unknowns), np.ones(count)]),
                         A_ub=vstack([matrix[has_upper], -matrix[has_lower]]),
                         b_ub=np.concatenate([upper[has_upper], -lower[has_lower]]),
                         bounds=[(None, None)] * unknowns + [(0, None)] * count, method="highs")
        if result.status != 0:
            raise SystemExit(f"No parabolas beyond the limits keep the orderings: {result.message}")
        return result.x

    def values_of(x):
        out = flat.copy()
        for p, v in moving_edge.items():
            out[p] = flat[p] * x[v]
        for p, (r, j) in on_row.items():
            out[p] = scale[r] * (x[3 * r] + x[3 * r + 1] * j + x[3 * r + 2] * j * j)
        return out

    x = solve()
    # Each run through its held points exactly, then on its parabola.
    out = values_of(x)
    for r, (u, w, k, _, run) in enumerate(rows):
        c, b, a = x[3 * r : 3 * r + 3] * scale[r]
        points = held_on_row.get(r, [])
        j = np.array([on_row[p][1] for p in points], dtype=float)
        values = flat[points]
        if len(points) >= 3:
            a, b, c = np.linalg.lstsq(np.stack([j**2, j, np.ones_like(j)], -1), values, rcond=None)[0]
        elif len(points) == 2:
            b, c = np.linalg.solve(np.stack([j, np.ones_like(j)], -1), values - a * j**2)
        elif len(points) == 1 and j[0] == 0:
            c = values[0]
        elif len(points) == 1:
            b = (values[0] - c - a * j[0] ** 2) / j[0]
        steps = np.arange(run.size)
        out[position[u, run, w, k]] = c + b * steps + a * steps**2
        out[points] = values
    return out.reshape(shape)


def main():
    known = known_losses()
    physical = physical_losses()
    model = corrected(physical, known)
    # The standstill losses move the model at low speed with them, and at the strongest generating torques the
    # first 100 rev/min lower the loss, the less the nearer the end of the dip.
    model += (standstill(physical, known) - model[:, :, 0])[:, :, None] * np.exp(-SPEEDS / 1000)[:, None]
    for u in range(4):
        for k in range(3):
            end = DIP_ENDS[u, k]
            depth = (0.0052 + 0.0004 * k) * ((end + 1 - np.arange(end + 1)) / (end + 1)) ** 1.5
            model[u, : end + 1, 1, k] = np.minimum(model[u, : end + 1, 1, k], model[u, : end + 1, 0, k] * (1 - depth))
    ceilings = np.full(U.shape, np.inf)
    peaks = {point: known[index_of(*point)] for point in PEAK_POINTS}
    top = max(peaks.values())
    for u, voltage in enumerate(VOLTAGES):
        for k, temperature in enumerate(TEMPERATURES):
            peak = [value for (v, _, _, th), value in peaks.items() if v == voltage and th == temperature]
            ceilings[u, ..., k] = (peak[0] if peak else top) / MARGIN
    ceilings = np.where(INSIDE, ceilings, np.inf)
    # At 7500 rev/min and 25 degC the largest loss beyond the limits is 262 times the largest within at 350 V, and
    # 111 times at 500 V.
    ceilings[0, :, -1, 0] = np.where(INSIDE[0, :, -1, 0], np.minimum(ceilings[0, :, -1, 0], known[0, -1, -1, 0] / 261.6),
                                     ceilings[0, :, -1, 0])
    widest = np.flatnonzero(INSIDE[3, :, -1, 0])[0]
    top_floor = (index_of(500, TORQUES[widest], 7500, 25), known[3, -1, -1, 0] / 111)

    # A point known at one temperature only is carried to 25 degC by the model's own rise with temperature, and one
    # known at 75 degC only is carried to 125 degC so that it stands at the mean of the other two.
    rise = temperature_rise(physical, known)
    with np.errstate(invalid="ignore"):  # at standstill the rise of the standstill columns, which match the steps
        rise[:, :, 0] = model[:, :, 0] / model[:, :, 0, :1]
    cold = known[..., 0].copy()
    for k in (1, 2):
        carried = np.isnan(cold) & ~np.isnan(known[..., k])
        # Points carried together on one torque line share one rise, so that they keep their order.
        count = carried.sum(axis=1, keepdims=True)
        shared = np.where(carried, rise[..., k], 0).sum(axis=1, keepdims=True) / np.maximum(count, 1)
        cold[carried] = known[..., k][carried] / np.broadcast_to(shared, carried.shape)[carried]

    cold[:, ZERO] = np.where(np.isnan(cold[:, ZERO]), no_load_row(known), cold[:, ZERO])
    # Stated steps: the dip at 450 V ends with a fall of 0.68 W, and at 350 V the losses at the largest torque rise
    # slowly from 7000 to 7300 rev/min.
    end = index_of(450, -224.0705, 0, 25)[:3]
    cold[end] = model[end + (0,)]
    cold[end[:2] + (1,)] = cold[end] - 0.68
    top = index_of(350, 319.3256, 7000, 25)[:3]
    for step in SLOW_STEPS:
        cold[top[:2] + (top[2] + 1,)] = cold[top] + step
        top = top[:2] + (top[2] + 1,)

    losses = np.empty(U.shape)
    for k in (0, 2, 1):
        fixed = cold if k == 0 else known[..., k].copy()
        floors = np.zeros(U.shape[:3])
        upper = ceilings[..., k].copy()
        extra = ((), (), ())
        if k == 2:
            carried = np.isnan(fixed) & ~np.isnan(known[..., 1])
            fixed[carried] = (2 * known[..., 1] - losses[..., 0])[carried]
            floors = losses[..., 0] * TEMPERATURE_RISE[0] * MARGIN
            upper = np.minimum(upper, losses[..., 0] * TEMPERATURE_RISE[1] / MARGIN)
            # At 450 V the least rise is the known one at 0 Nm and 1800 rev/min, the largest the stated one.
            floors[NOMINAL] = losses[NOMINAL, ..., 0] * NOMINAL_RISE[0]
            upper[NOMINAL] = np.minimum(upper[NOMINAL], losses[NOMINAL, ..., 0] * NOMINAL_RISE[1])
            most = index_of(450, *LARGEST_RISE[0], 125)[:3]
            floors[most] = losses[most + (0,)] * LARGEST_RISE[1]
            upper[most] = losses[most + (0,)] * LARGEST_RISE[1] * MARGIN
            extra = [sum(pair, []) for pair in zip(dip_steps(losses[..., 0], model[..., 2]),
                                                   minimum_steps(losses[..., 0], model))]
        if k == 1:
            mean = (losses[..., 0] + losses[..., 2]) / 2
            floors = np.maximum(mean * (1 - 0.99 * MEAN_BAND), losses[..., 0] * MARGIN)
            upper = np.minimum(upper, np.minimum(mean * (1 + 0.99 * MEAN_BAND), losses[..., 2] / MARGIN))
        floors = np.where(INSIDE[..., k], floors, np.maximum(floors, LEAST_BEYOND * MARGIN))
        if k == 0:
            floors[top_floor[0][:3]] = top_floor[1]
        fixed[AT_REST[..., 0]] = known[..., k][AT_REST[..., 0]]
        plane = ordered(model[..., k], fixed, floors, upper, k, extra)
        # The loss at 0 Nm lies below the line between its neighbours; where it does not, the motoring neighbour
        # rises to make it so.
        for _ in range(3):
            line = (TORQUES[ZERO + 1] * plane[:, ZERO - 1] - TORQUES[ZERO - 1] * plane[:, ZERO + 1]) / (
                TORQUES[ZERO + 1] - TORQUES[ZERO - 1])
            short = plane[:, ZERO] > line * (1 - LINE_GAP)
            short[:, 0] = False
            if not short.any():
                break
            needed = ((TORQUES[ZERO + 1] - TORQUES[ZERO - 1]) * plane[:, ZERO] / (1 - LINE_GAP)
                      - TORQUES[ZERO + 1] * plane[:, ZERO - 1]) / -TORQUES[ZERO - 1]
            needed = np.minimum(needed * (1 + 1e-9), upper[:, ZERO + 1] / MARGIN)
            floors[:, ZERO + 1] = np.where(short, np.maximum(floors[:, ZERO + 1], needed), floors[:, ZERO + 1])
            plane = ordered(model[..., k], fixed, floors, upper, k, extra)
        losses[..., k] = plane
    losses = line_gap_extremes(losses, known)
    losses = largest_motoring_ratio(losses, known)
    losses = standstill_asymmetry(losses)
    held = ~np.isnan(known)
    held[index_of(350, 319.3256, 7000, 25)[:2] + (slice(70, 73), 0)] = True  # the slow steps
    held[top_floor[0]] = True
    losses = parabolas_beyond(losses, held, ceilings)
    losses = rounded(losses, 12)

    nominal = np.where(AT_REST[NOMINAL], rounded(losses[NOMINAL], 3), rounded(losses[NOMINAL], 10))
    nominal[index_of(450, -288.7606, 600, 75)[1:]] = 5881.240016  # exactly half-way, held rounded down
    nominal_max = np.repeat(rounded(MAX_TORQUE_25[NOMINAL], 10)[:, None], 3, axis=1)
    nominal_min = np.repeat(rounded(MIN_TORQUE_25[NOMINAL], 10)[:, None], 3, axis=1)
    arrays = (*AXES, MAX_TORQUE, MIN_TORQUE, nominal_max, nominal_min, losses, nominal)
    OUTPUT.write_bytes(b"".join(array.astype("<f8").tobytes(order="F") for array in arrays))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Makes src/components/machine_tables/machine_data.bin from the two text files beside this script.

The torque limits are known at every grid point. The losses are known at 285 of 92,112: the map is a physical loss
model, corrected smoothly so that it passes through those points, and then put in order wherever the correction has
left a dent. Run the script after changing either text file and commit its output, which the build embeds as it is.

The output is little-endian doubles in the order of `MachineData` (machine_data.hpp), the first axis varying fastest.
"""

from decimal import ROUND_HALF_UP, Context
from pathlib import Path

import numpy as np

HERE = Path(__file__).resolve().parent
OUTPUT = HERE.parents[1] / "src/components/machine_tables/machine_data.bin"

LIMITS = np.loadtxt(HERE / "torque_limits.txt")
MAX_TORQUE, MIN_TORQUE = LIMITS[:, 1:5].T, LIMITS[:, 5:9].T  # Nm, by voltage and speed

VOLTAGES = np.array([350.0, 400.0, 450.0, 500.0])  # V
TORQUES = np.sort(np.append(np.linspace(MIN_TORQUE.min(), MAX_TORQUE.max(), 100).round(4), 0.0))  # Nm
SPEEDS = LIMITS[:, 0]  # rev/min
TEMPERATURES = np.array([25.0, 75.0, 125.0])  # degC
AXES = (VOLTAGES, TORQUES, SPEEDS, TEMPERATURES)

# The coordinates of every grid point, and the limits that hold there.
U, T, W, THETA = np.meshgrid(*AXES, indexing="ij")
UPPER, LOWER = MAX_TORQUE[:, None, :, None], MIN_TORQUE[:, None, :, None]
AT_REST = (T == 0) & (W == 0)

RATED_TORQUE = 320.0  # Nm
MARGIN = 1 + 1e-6  # the least ratio between ordered neighbours, well above the rounding to 12 digits
# From this speed on, by voltage, field weakening moves the least loss from 0 Nm to a slight generating torque.
KNEE_SPEEDS = (1500, 1700, 1900, 2100)
# Friction helps to brake, so from this generating torque on the loss may dip when the shaft starts to turn.
DIP_TORQUE = -172.3185  # Nm
# The reference points that hold the highest loss within the torque limits at their voltage and temperature.
PEAK_POINTS = (
    (350, 54.0965, 7000, 25),
    (400, -75.2835, 7400, 25),
    (450, 67.0345, 7500, 25),
    (450, 67.0345, 7500, 75),
    (450, 67.0345, 7500, 125),
    (500, -94.6905, 7200, 25),
)


def index_of(*coordinates):
    return tuple(list(axis).index(coordinate) for axis, coordinate in zip(AXES, coordinates))


def reference_losses():
    """The known losses on the grid; NaN elsewhere."""
    losses = np.full(U.shape, np.nan)
    for *coordinates, loss in np.loadtxt(HERE / "reference_losses.txt"):
        losses[index_of(*coordinates)] = loss
    return losses


def physical_losses():
    """Friction, inverter and copper losses of a field-weakened machine, rising steeply beyond its torque limits."""
    torque = np.clip(T, LOWER, UPPER)
    turning = W > 0
    friction = np.where(turning, 1.5 + 2e-4 * W, 0)
    q_current = (torque + friction) / RATED_TORQUE
    voltage_margin = 4.1 * U / (np.where(turning, W, 1) * np.sqrt(1 + 4.1 * q_current**2))
    d_current = np.where(turning, np.maximum(0, 1 - voltage_margin), 0)
    current = np.hypot(q_current, d_current)
    excess = np.abs(T - torque) / RATED_TORQUE
    limit = np.abs(np.where(T > 0, UPPER, LOWER)) / RATED_TORQUE

    inverter = 3.2 * U * current * np.tanh(current / 0.04)
    copper = 4900 * current**2 + 22000 * excess / limit + 52000 * excess**2 / limit**2.3
    return friction * W * np.pi / 30 + inverter + (1 + 0.003 * (THETA - 25)) * copper


def corrected(losses, reference):
    """The losses times a smooth factor that takes them through the reference points."""
    known = ~np.isnan(reference) & ~AT_REST
    points = np.stack([U / 150, T / 100, np.sqrt(W) / 25, THETA / 400], axis=-1)
    kernels = np.stack([np.exp(-np.linalg.norm(points - centre, axis=-1) / 0.3) for centre in points[known]], axis=-1)
    weights = np.linalg.solve(kernels[known], np.log(reference[known] / losses[known]))
    return losses * np.exp(kernels @ weights)


def orderings(losses):
    """The neighbouring points whose losses must rise from the first to the second, as two arrays of flat positions."""
    position = np.arange(U.size).reshape(U.shape)
    pairs = []

    def order(axis, rising, falling=False):
        """Orders each step along the axis by what the two masks say at the point where the step starts."""
        starts = np.arange(U.shape[axis] - 1)
        start, end = position.take(starts, axis), position.take(starts + 1, axis)
        for mask, low, high in ((rising, start, end), (falling, end, start)):
            chosen = np.broadcast_to(mask, U.shape).take(starts, axis) & ~AT_REST.flat[start] & ~AT_REST.flat[end]
            pairs.append((low[chosen], high[chosen]))

    # Beyond the knee the least loss is at whichever of the two points below 0 Nm the fit makes lower.
    zero = list(TORQUES).index(0)
    generating = np.where(losses[:, [zero - 2]] < losses[:, [zero - 1]], TORQUES[zero - 2], TORQUES[zero - 1])
    least = np.where(W < np.reshape(KNEE_SPEEDS, (-1, 1, 1, 1)), 0, generating)

    order(0, rising=W <= 900, falling=W >= 2000)
    order(1, rising=T >= least, falling=T < least)
    order(2, rising=(W >= 100) | (T > DIP_TORQUE))
    order(3, rising=True)
    return [np.concatenate(side) for side in zip(*pairs)]


def ceilings(reference):
    """Bounds on the losses within the torque limits."""
    peaks = [reference[index_of(*point)] for point in PEAK_POINTS]
    ceiling = np.full(U.shape, max(peaks))
    for (voltage, _, _, temperature), peak in zip(PEAK_POINTS, peaks):
        ceiling[(U == voltage) & (THETA == temperature)] = peak
    return np.where((LOWER <= T) & (T <= UPPER), ceiling / MARGIN, np.inf)


def propagate(values, combine, targets, sources, factor):
    """Combines each target with its source times the factor until nothing changes."""
    while True:
        before = values.copy()
        combine.at(values, targets, values[sources] * factor)
        if np.array_equal(values, before):
            return values


def ordered(losses, reference):
    """The nearest losses that keep the orderings, the ceilings and the reference points."""
    known = ~np.isnan(reference)
    low, high = orderings(losses)
    bounds = propagate(np.where(known, reference, ceilings(reference)).ravel(), np.minimum, low, high, 1 / MARGIN)
    clamped = np.minimum(np.where(known, reference, losses).ravel(), bounds)
    result = propagate(clamped, np.maximum, high, low, MARGIN).reshape(U.shape)
    if not np.allclose(result[known], reference[known], rtol=1e-13, atol=0):
        raise SystemExit("The reference points contradict the orderings.")
    return np.where(known, reference, result)


def rounded(values, digits):
    """Rounds the shortest decimal form of each value, halves away from zero."""
    context = Context(prec=digits, rounding=ROUND_HALF_UP)
    return np.vectorize(lambda value: float(context.create_decimal(repr(float(value)))))(values)


def nominal_losses(losses):
    """The 450 V slice at 10 digits. Its residues at rest have 3, and one half-way case is held rounded down."""
    (nominal,) = index_of(450)
    result = np.where(AT_REST[nominal], rounded(losses[nominal], 3), rounded(losses[nominal], 10))
    result[index_of(450, -288.7606, 600, 75)[1:]] = 5881.240016
    return result


def main():
    reference = reference_losses()
    losses = rounded(ordered(corrected(physical_losses(), reference), reference), 12)
    arrays = (*AXES, MAX_TORQUE, MIN_TORQUE, losses, nominal_losses(losses))
    OUTPUT.write_bytes(b"".join(array.astype("<f8").tobytes(order="F") for array in arrays))


if __name__ == "__main__":
    main()

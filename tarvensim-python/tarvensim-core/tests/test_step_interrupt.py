"""A long `step_n` lets go of the interpreter lock and stops on a signal between two
rounds: every world at the same step count, the data whole, and the next call going
on as if the run had never stopped; another Python thread runs all along."""

import re
import signal
import threading
import time

import numpy as np
import pytest

import humanoid_batches
from hang_limit import hang_limit
from humanoid_batches import model, state_of  # noqa: F401  (model: a fixture)

WORLDS = 64
HUGE = 2**31


class Stop(Exception):
    pass


def raise_stop(signum, frame):
    raise Stop("stopped by the handler")


@pytest.fixture(autouse=True)
def limited():
    with hang_limit(120):
        yield


def started_batch(model):
    return humanoid_batches.started_batch(model, WORLDS, seed=5)


class Ticker:
    """A Python thread counting in a loop, with the time of every tick."""

    def __init__(self):
        self.ticks = []
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run)

    def run(self):
        while not self.stop.is_set():
            self.ticks.append(time.perf_counter())
            time.sleep(0.001)

    def between(self, start, end):
        """The ticks from `start` to `end`."""
        ticks = np.array(self.ticks)
        return int(np.count_nonzero((ticks >= start) & (ticks < end)))


@pytest.mark.parametrize(
    "handler, raised, message",
    [
        (signal.default_int_handler, KeyboardInterrupt, r"interrupted after (\d+) of 2147483648 steps"),
        (raise_stop, Stop, r"stopped by the handler"),
    ],
)
def test_a_signal_stops_a_long_step_n_with_every_world_at_the_same_step(model, handler, raised, message):
    data = started_batch(model)
    ticker = Ticker()
    sent = []

    def interrupt():
        sent.append(time.perf_counter())
        signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

    saved = signal.signal(signal.SIGINT, handler)
    timer = threading.Timer(0.5, interrupt)
    try:
        ticker.thread.start()
        began = time.perf_counter()
        timer.start()
        with pytest.raises(raised, match=message) as caught:
            model.step_n(data, HUGE)
        answered = time.perf_counter()
    finally:
        signal.signal(signal.SIGINT, saved)
        timer.cancel()
        ticker.stop.set()
        ticker.thread.join()
    # The figures are printed, not bounded: a loaded machine stretches them. The other
    # thread ticks in the second half of the wait for the signal only while the step has
    # let go of the interpreter lock; the run ended by the signal, not by its 2**31 steps.
    halfway = (began + sent[0]) / 2
    print(f"answered {(answered - sent[0]) * 1000:.1f} ms after the signal; the other thread ticked "
          f"{ticker.between(began, answered)} times in {answered - began:.2f} s")
    assert ticker.between(halfway, sent[0]) > 0

    # Ctrl-C's KeyboardInterrupt says the count; the handler's own exception keeps its
    # words and says it in a note.
    said = str(caught.value) if raised is KeyboardInterrupt else caught.value.__notes__[0]
    assert re.fullmatch(r"interrupted after \d+ of 2147483648 steps", said), said
    k = int(re.search(r"\d+", said).group())
    assert k > 0
    reference = started_batch(model)
    model.step_n(reference, k)
    assert state_of(data) == state_of(reference)

    model.step_n(data, 10)
    uninterrupted = started_batch(model)
    model.step_n(uninterrupted, k + 10)
    assert state_of(data) == state_of(uninterrupted)


"""Stepping without the interpreter lock, seen from other Python threads: data that a
step or a batch forward_kinematic holds refuses them with a clear RuntimeError, and
two threads stepping two batches at once get what each would alone."""

import signal
import threading
import time

import numpy as np
import pytest

import tarvensim
from hang_limit import hang_limit
from humanoid_batches import model, started_batch, state_of  # noqa: F401  (model: a fixture)
from other_thread import repeated_on_another_thread
from sanitizers import sanitizer_runtime

IN_USE_BY_STEP = "scene data is in use by a step on another thread"
IN_USE_BY_FK = "scene data is in use by forward_kinematic on another thread"
MODEL_IN_USE = "scene model is in use by a step or forward_kinematic on another thread"


@pytest.fixture(autouse=True)
def limited():
    with hang_limit(120):
        yield


def touches(model, data):
    """(what, call, message expected while a step holds `data`)."""
    zeros = np.zeros((model.num_dof_vel,), np.float32)
    return [
        ("read dof_pos", lambda: data.dof_pos, IN_USE_BY_STEP),
        ("read a view", lambda: data[3].dof_vel, IN_USE_BY_STEP),
        ("read link poses", lambda: model.get_link_poses(data), IN_USE_BY_STEP),
        ("set controls", lambda: setattr(data, "actuator_ctrls", np.zeros(model.num_actuators, np.float32)),
         IN_USE_BY_STEP),
        ("set dof_vel", lambda: data.set_dof_vel(zeros), IN_USE_BY_STEP),
        ("reset", lambda: data.reset(model), IN_USE_BY_STEP),
        ("step", lambda: model.step(data), IN_USE_BY_STEP),
        ("step_n", lambda: model.step_n(data, 3), IN_USE_BY_STEP),
        ("forward_kinematic", lambda: model.forward_kinematic(data), IN_USE_BY_STEP),
        ("set a model option", lambda: setattr(model.options, "timestep", model.options.timestep), MODEL_IN_USE),
    ]


def test_another_thread_touching_data_a_step_holds_gets_runtime_error(model, interpreter_interrupt_handler):
    data = started_batch(model, 64, seed=1)
    outcomes = {}

    def touch_then_interrupt():
        for what, call, _ in touches(model, data):
            try:
                call()
                outcomes[what] = "no error"
            except RuntimeError as error:
                outcomes[what] = str(error)
        signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

    timer = threading.Timer(0.2, touch_then_interrupt)
    timer.start()
    with pytest.raises(KeyboardInterrupt) as caught:
        model.step_n(data, 2**31)
    timer.join()
    assert outcomes == {what: message for what, _, message in touches(model, data)}
    # The refused writes changed nothing: the data is the run's alone.
    k = int(str(caught.value).split()[2])
    reference = started_batch(model, 64, seed=1)
    model.step_n(reference, k)
    assert state_of(data) == state_of(reference)


def test_another_thread_reading_a_batch_in_forward_kinematic_gets_runtime_error(model):
    data = tarvensim.SceneData(model, [4096])
    with repeated_on_another_thread(lambda: data.dof_pos, "read") as outcomes:
        began = time.perf_counter()
        while time.perf_counter() - began < 0.5:
            model.forward_kinematic(data)
    assert outcomes <= {"read", IN_USE_BY_FK}
    assert IN_USE_BY_FK in outcomes


def test_two_threads_stepping_two_batches_at_once_match_each_alone(model):
    steps = 300
    alone = []
    for seed in (1, 2):
        data = started_batch(model, 32, seed)
        model.step_n(data, steps)
        alone.append(state_of(data))
    batches = [started_batch(model, 32, seed) for seed in (1, 2)]
    threads = [threading.Thread(target=model.step_n, args=(data, steps)) for data in batches]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert [state_of(data) for data in batches] == alone


STEPPED_BY_THIS_THREAD = "scene data is being stepped by this thread (from a signal handler)"
# The lengths of the step_n calls a signal is sent into. Under a sanitizer a step takes
# some 25 (AddressSanitizer) to 40 (ThreadSanitizer) times as long, so a tenth of the steps
# still gives the signal many rounds to land between, within the hang limit.
SIGNALLED_RUNS = [n // 10 if sanitizer_runtime() else n for n in (1500, 1500, 3000, 6000)]


def test_a_signal_handler_between_rounds_reads_the_data_and_may_not_write_it(model, capsys):
    # A handler runs on the stepping thread between two rounds of its step_n: it reads
    # the resting worlds; a write, a step or an option change is refused, and the call
    # goes on to its last step. A signal that lands in the last round is handled after
    # the call (as it must be); the test then tries again on a fresh batch.
    zeros = np.zeros((model.num_dof_vel,), np.float32)
    refused = [(what, STEPPED_BY_THIS_THREAD) for what in ("step", "step_n", "write", "reset", "option")]

    def stepped_with_a_signal(n):
        data = started_batch(model, 64, seed=3)
        seen = []

        def handler(signum, frame):
            print("progress", data.dof_pos[0, 2])
            seen.append("read")
            for what, call in [
                ("step", lambda: model.step(data)),
                ("step_n", lambda: model.step_n(data, 2)),
                ("write", lambda: data.set_dof_vel(zeros)),
                ("reset", lambda: data.reset(model)),
                ("option", lambda: setattr(model.options, "timestep", model.options.timestep)),
            ]:
                try:
                    call()
                    seen.append((what, "no error"))
                except RuntimeError as error:
                    seen.append((what, str(error)))

        returned = threading.Event()

        def signal_once_stepping():
            while not returned.is_set():
                try:
                    data.dof_pos
                except RuntimeError:
                    signal.pthread_kill(threading.main_thread().ident, signal.SIGUSR1)
                    return

        saved = signal.signal(signal.SIGUSR1, handler)
        try:
            sender = threading.Thread(target=signal_once_stepping)
            sender.start()
            try:
                model.step_n(data, n)
            finally:
                returned.set()
                sender.join()
        finally:
            signal.signal(signal.SIGUSR1, saved)
        return data, seen

    for n in SIGNALLED_RUNS:
        data, seen = stepped_with_a_signal(n)
        if seen == ["read"] + refused:
            break
        print(f"the signal came after the call of {n} steps: {seen}")
    assert seen == ["read"] + refused
    assert "progress " in capsys.readouterr().out
    # Every world took all its steps, untouched by the handler.
    reference = started_batch(model, 64, seed=3)
    model.step_n(reference, n)
    assert state_of(data) == state_of(reference)


def test_disjoint_views_of_one_batch_stepped_from_two_threads(model):
    data = started_batch(model, 64, seed=4)
    with repeated_on_another_thread(lambda: model.step_n(data[1], 5), "stepped") as outcomes:
        for _ in range(50):
            try:
                model.step_n(data[0], 50)
            except RuntimeError as error:
                outcomes.add(str(error))
    assert outcomes <= {"stepped", "another view of the same batch is being stepped"}
    assert "another view of the same batch is being stepped" in outcomes

"""Stepping without the interpreter lock, seen from other Python threads: data that a
step or a batch forward_kinematic holds refuses them with a clear RuntimeError, and
two threads stepping two batches at once get what each would alone."""

import pathlib
import signal
import threading
import time

import numpy as np
import pytest

import tarvensim
from hang_limit import hang_limit

HUMANOID = pathlib.Path(__file__).resolve().parents[3] / "examples" / "humanoid.xml"
IN_USE_BY_STEP = "scene data is in use by a step on another thread"
IN_USE_BY_FK = "scene data is in use by forward_kinematic on another thread"
MODEL_IN_USE = "scene model is in use by a step or forward_kinematic on another thread"


@pytest.fixture(autouse=True)
def limited():
    with hang_limit(120):
        yield


@pytest.fixture(scope="module")
def model():
    return tarvensim._load_model_from_mjcf_urdf_file(str(HUMANOID))


@pytest.fixture
def interpreter_interrupt_handler():
    """Ctrl-C raises KeyboardInterrupt, whatever handler the test run has."""
    saved = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, saved)


def started_batch(model, worlds, seed):
    data = tarvensim.SceneData(model, [worlds])
    rng = np.random.default_rng(seed)
    data.set_dof_vel(rng.uniform(-0.5, 0.5, (worlds, model.num_dof_vel)).astype(np.float32))
    return data


def state_of(data):
    return data.dof_pos.tobytes() + data.dof_vel.tobytes()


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
    done = threading.Event()
    outcomes = set()

    def read():
        while not done.is_set():
            try:
                data.dof_pos
                outcomes.add("read")
            except RuntimeError as error:
                outcomes.add(str(error))

    reader = threading.Thread(target=read)
    reader.start()
    began = time.perf_counter()
    while time.perf_counter() - began < 0.5:
        model.forward_kinematic(data)
    done.set()
    reader.join()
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

"""Races between two Python threads on one SceneData: thread A repeats a call that
lets go of the interpreter lock (an inverse-kinematics solve, a render sync that waits
for its frame), or a getter that a collection callback interrupts, while thread B
writes or steps the same data. Whoever loses a race gets an ordinary RuntimeError,
never a tarvensim.Fault, and the data ends as a twin given the same successful calls."""

import collections
import gc
import pathlib
import threading
import time

import numpy as np
import pytest

import tarvensim
from arm7_reference import ARM7
from conftest import PENDULUM_AND_STONE, built_with_rendering
from hang_limit import hang_limit
from other_thread import repeated_on_another_thread
from tarvensim.ik import DlsSolver, GaussNewtonSolver, IkChain

ROUNDS = 200
WORLDS = 64
# A box resting on a plane: it has contacts from its first step.
LOW_FEATURES = pathlib.Path(__file__).resolve().parents[3] / "testdata" / "mjcf" / "low_features.xml"


@pytest.fixture(autouse=True)
def limited():
    with hang_limit(600):
        yield


def state_of(data):
    return data.dof_pos.tobytes() + data.dof_vel.tobytes() + data.actuator_ctrls.tobytes()


def writes(model, data):
    """B's touches of `data`: (name, call) pairs, each deterministic, so that a twin
    given the same successful ones ends in the same bytes."""
    rng = np.random.default_rng(7)
    batch = data.shape
    ctrls = rng.uniform(-1, 1, (*batch, model.num_actuators)).astype(np.float32)
    positions = np.array(data.dof_pos)
    joint = next(joint for joint in model.joints if joint.num_dof_pos == 1)
    joint_pos = np.full((*batch, joint.num_dof_pos), 0.2, np.float32)
    return [
        ("actuator_ctrls =", lambda d: setattr(d, "actuator_ctrls", ctrls)),
        ("set_dof_pos", lambda d: d.set_dof_pos(positions, model)),
        ("joint.set_dof_pos", lambda d: joint.set_dof_pos(d, joint_pos)),
        ("reset", lambda d: d.reset(model)),
    ]


def race(long_call, data, twin, touches, wanted, rounds=ROUNDS, most_rounds=50 * ROUNDS):
    """Thread A makes `long_call()` `rounds` times, pausing briefly after each so that
    B's touches also meet it between calls, while thread B cycles through `touches` on
    `data`, pausing after each round of them; A goes on past `rounds`, up to `most_rounds`, until B has been refused with
    `wanted` (B met A inside its call) at least once. Returns (A's refusals, B's
    refusals) as counts of their texts. Fails on any exception but RuntimeError, and
    unless `twin` given B's successful touches in order equals `data`."""
    done = threading.Event()
    unexpected = []
    succeeded = []
    refusals = {"A": collections.Counter(), "B": collections.Counter()}
    met = [0]

    def thread_a():
        try:
            for calls in range(most_rounds):
                if calls >= rounds and met[0]:
                    break
                try:
                    long_call()
                except RuntimeError as error:
                    refusals["A"][str(error)] += 1
                time.sleep(1e-4)
        except BaseException as error:  # a tarvensim.Fault is a BaseException
            unexpected.append(("A", repr(error)))
        finally:
            done.set()

    def thread_b():
        k = 0
        try:
            while not done.is_set():
                name, touch = touches[k % len(touches)]
                k += 1
                try:
                    touch(data)
                    succeeded.append(touch)
                except RuntimeError as error:
                    refusals["B"][f"{name}: {error}"] += 1
                    met[0] += str(error) == wanted
                if k % len(touches) == 0:
                    # A pause after each round of touches: otherwise, on one core, A
                    # may get the interpreter only while B's step has let it go, and
                    # every one of A's calls would be refused before it starts.
                    time.sleep(1e-4)
        except BaseException as error:
            unexpected.append(("B", repr(error)))

    threads = [threading.Thread(target=thread_a), threading.Thread(target=thread_b)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert unexpected == []
    for touch in succeeded:
        touch(twin)
    assert state_of(data) == state_of(twin)
    print(f"{len(succeeded)} touches succeeded; refused {met[0]} times by {wanted!r}; refusals {refusals}")
    assert succeeded
    # The race the test names happened: B's touch met A inside its call.
    assert met[0] > 0, f"B never met A inside its call in {most_rounds} calls"
    return refusals


def refusal_texts(refusals):
    """The texts of B's refusals without the names of the touches refused."""
    return {text.split(": ", 1)[1] for text in refusals}


@pytest.fixture(scope="module")
def arm():
    model = tarvensim._load_model_from_mjcf_urdf_file(str(ARM7))
    return model, IkChain(model, "hand")


@pytest.mark.parametrize("solver", [DlsSolver(max_iter=50), GaussNewtonSolver(max_iter=50)],
                         ids=["DlsSolver", "GaussNewtonSolver"])
def test_an_ik_solve_and_writes_of_its_data_from_another_thread(arm, solver):
    model, chain = arm
    data, twin = (tarvensim.SceneData(model, [WORLDS]) for _ in range(2))
    target = np.array([0.3, 0.2, 0.5, 0, 0, 0, 1], np.float32)
    in_use = "scene data is in use by an inverse-kinematics solve on another thread"
    refusals = race(lambda: solver.solve(chain, data, target), data, twin, writes(model, data), in_use)
    assert not refusals["A"]
    assert refusal_texts(refusals["B"]) == {in_use}


def ik_solves(arm):
    model, chain = arm
    data = tarvensim.SceneData(model, [WORLDS])
    target = np.array([0.3, 0.2, 0.5, 0, 0, 0, 1], np.float32)
    return model, lambda: DlsSolver(max_iter=200).solve(chain, data, target)


def plans(arm):
    from tarvensim import planner as p
    from test_motion_planner import LEFT, RIGHT, load, world

    model = load()
    planner = p.MotionPlanner(IkChain(model, "hand"))
    data = world(model, LEFT)
    request = p.MotionPlanRequest(p.JointGoal(RIGHT))
    return model, lambda: planner.plan(data, request)


@pytest.mark.parametrize("long_calls", [ik_solves, plans], ids=["ik solve", "plan"])
def test_model_options_refuse_to_change_during_a_solve_or_plan(arm, long_calls):
    model, long_call = long_calls(arm)
    timestep = model.options.timestep
    with repeated_on_another_thread(lambda: setattr(model.options, "timestep", timestep), "set") as seen:
        for _ in range(ROUNDS):
            long_call()
    assert seen <= {"set", "scene model is in use by a step or forward_kinematic on another thread"}
    assert "scene model is in use by a step or forward_kinematic on another thread" in seen


def test_a_collection_callback_writing_the_data_a_getter_reads():
    # The getter builds its Python results after its guard: a collection that runs then
    # (its callback writes the same data) finds the data free.
    model = tarvensim._load_model_from_mjcf_urdf_file(str(LOW_FEATURES))
    data, twin = tarvensim.SceneData(model), tarvensim.SceneData(model)
    # The box starts exactly on the plane, at depth 0: it touches from the second step.
    model.step_n(data, 2)
    model.step_n(twin, 2)
    assert data.low.get_contacts()
    written = []
    unexpected = []

    def write_during_collection(phase, info):
        # Python reports what a callback raises as unraisable, so it is caught here.
        if phase == "start":
            try:
                data.set_dof_vel(np.zeros(model.num_dof_vel, np.float32))
                written.append(phase)
            except BaseException as error:
                unexpected.append(repr(error))

    thresholds = gc.get_threshold()
    gc.callbacks.append(write_during_collection)
    gc.set_threshold(1)
    try:
        # The results are kept: a collection starts only while tracked objects pile up.
        kept = []
        for _ in range(ROUNDS):
            kept.append(data.low.get_contacts())
            kept.append(data.low.get_debug_constraints())
    finally:
        gc.set_threshold(*thresholds)
        gc.callbacks.remove(write_during_collection)
    assert unexpected == [] and written
    twin.set_dof_vel(np.zeros(model.num_dof_vel, np.float32))
    assert state_of(data) == state_of(twin)


@pytest.mark.skipif(not built_with_rendering(), reason="built without the viewer stack")
def test_a_render_sync_and_steps_or_writes_of_its_data_from_another_thread(headless_app):
    model = tarvensim.load_mjcf_str(PENDULUM_AND_STONE)
    headless_app.launch(model, batch=WORLDS)
    data, twin = (tarvensim.SceneData(model, [WORLDS]) for _ in range(2))
    touches = [("step", lambda d: model.step(d))] + writes(model, data)
    in_use = "scene data is in use by a render sync on another thread"
    refusals = race(lambda: headless_app.sync(data, wait=True), data, twin, touches, in_use)
    assert set(refusals["A"]) <= {"scene data is in use by a step on another thread"}
    assert refusal_texts(refusals["B"]) == {in_use}

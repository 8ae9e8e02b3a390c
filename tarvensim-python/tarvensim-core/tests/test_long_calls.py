"""The long calls of the kinematics tools, the planner, the loaders and the render app
let go of the interpreter lock: a second Python thread keeps running, and SIGINT ends
the call with KeyboardInterrupt soon after it arrives (the calls that can stop midway),
or as soon as it returns (the loaders). Each case runs in a child interpreter under a
timeout, so that a call that ignores the signal fails the test instead of hanging it."""

import json
import textwrap

import numpy as np
import pytest

import tarvensim
from arm7_reference import ARM7
from conftest import needs_rendering
from sanitizers import sanitizer_runtime
from tarvensim.ik import DlsSolver, IkChain

# What every child shares: a second thread that counts while the call runs, and the
# measure of one call with SIGINT sent at a given moment. The figures are printed, not
# bounded: a loaded machine stretches them. What the tests assert is that the signal ended
# the call (its budget runs far longer than a child may) and that the second thread
# counted between the call's start and the signal, which it can only do while the call
# has let go of the interpreter lock.
PRELUDE = """
import json, os, signal, sys, threading, time
import numpy as np
import tarvensim

class Ticker:
    def __init__(self, interrupt_once_inside=None):
        self.ticks = 0
        self.ticks_at_start = self.ticks_at_signal = None
        self.sent = None
        self.inside = threading.Event()
        self.done = threading.Event()
        self.interrupt_once_inside = interrupt_once_inside
        self.thread = threading.Thread(target=self.run)
        self.thread.start()

    def interrupt(self):
        self.sent = time.perf_counter()
        self.ticks_at_signal = self.ticks
        os.kill(os.getpid(), signal.SIGINT)

    def run(self):
        if self.interrupt_once_inside is not None:
            self.inside.wait()
            time.sleep(self.interrupt_once_inside)
            self.interrupt()
        while not self.done.is_set():
            self.ticks += 1

def measure(call, after=0.5, interrupt_once_inside=None):
    ticker = Ticker(interrupt_once_inside)
    timer = threading.Timer(after, ticker.interrupt) if interrupt_once_inside is None else None
    if timer:
        timer.start()
    start = time.perf_counter()
    outcome, raised_inside = "returned", False
    try:
        ticker.ticks_at_start = ticker.ticks
        ticker.inside.set()
        call()
        ticker.inside.clear()
    except KeyboardInterrupt:
        outcome, raised_inside = "KeyboardInterrupt", ticker.inside.is_set()
    end = time.perf_counter()
    if timer:
        timer.cancel()
    ticker.done.set()
    ticker.thread.join()
    return {"outcome": outcome, "raised_inside": raised_inside,
            "latency": None if ticker.sent is None else end - ticker.sent,
            "ticks_during_call": None if ticker.ticks_at_signal is None else ticker.ticks_at_signal - ticker.ticks_at_start,
            "ticks_per_s": ticker.ticks / (end - start)}
"""

ARM = f"""
from tarvensim.ik import DlsSolver, GaussNewtonSolver, IkChain
model = tarvensim._load_model_from_mjcf_urdf_file({str(ARM7)!r})
chain = IkChain(model, "hand")
UNREACHABLE = np.array([5, 0, 1, 0, 0, 0, 1], np.float32)
def worlds(batch):
    data = tarvensim.SceneData(model) if batch is None else tarvensim.SceneData(model, [batch])
    tarvensim.forward_kinematic(model, data)
    return data
"""


def ik_case(solver, batch):
    return ARM + f"""
data = worlds({batch})
figures = measure(lambda: {solver}(max_iter=10**9, **KWARGS).solve(chain, data, UNREACHABLE))
# Usable after: a short solve answers and the worlds step.
figures["after"] = list(np.shape({solver}(max_iter=5).solve(chain, data, UNREACHABLE)))
tarvensim.step(model, data)
"""


# A hinged arm that a wall splits from its goal: a plan that can never succeed.
WALLED_ARM = """
WALLED = '''
<mujoco>
  <compiler angle="radian"/>
  <worldbody>
    <geom name="wall" type="box" pos="1 0 0" size="0.05 0.05 0.5"/>
    <body name="arm">
      <joint name="swing" type="hinge" axis="0 0 1" range="-1.5 1.5" limited="true"/>
      <geom type="capsule" fromto="0.2 0 0 1.5 0 0" size="0.05"/>
      <body name="hand" pos="1.5 0 0"><geom type="sphere" size="0.05"/></body>
    </body>
  </worldbody>
</mujoco>
'''
from tarvensim import planner as p
from tarvensim.ik import IkChain
model = tarvensim.load_mjcf_str(WALLED)
chain = IkChain(model, "hand")
data = tarvensim.SceneData(model)
data.set_dof_pos(np.array([-1.0], np.float32), model)
tarvensim.forward_kinematic(model, data)
"""

PLAN_CASE = WALLED_ARM + """
# No time limit exists: a budget of 10**9 iterations runs far longer than 30 s.
planner = p.MotionPlanner(chain, max_iterations=10**9)
figures = measure(lambda: planner.plan(data, p.MotionPlanRequest(p.JointGoal([1.0]))))
# Usable after: the collision setup changes and a short plan answers.
planner.set_excluded_bodies(model, [])
figures["after"] = p.MotionPlanner(chain, max_iterations=50).plan(data, p.MotionPlanRequest(p.JointGoal([1.0]))).status
"""

CARTESIAN_CASE = WALLED_ARM + """
# The hand at swing 1, behind the wall: IK finds the goal, no plan reaches it.
planner = p.MotionPlanner(chain, max_iterations=10**9)
request = p.MotionPlanRequest(p.CartesianGoal(p.PointPositionGoal([0.81045, 1.26221, 0.0], 0.01)))
figures = measure(lambda: planner.plan(data, request))
figures["after"] = planner.num_dof
"""


def render_case(how):
    return """
sys.path.insert(0, FIXTURES)
import render_probe
from tarvensim import render
app = render_probe.stuck_render_app()
unraisable = []
sys.unraisablehook = lambda record: unraisable.append(record.exc_type.__name__)
def close():
    app.close()
def leave():
    with app:
        pass
def drop():
    global app
    del app
""" + f"""
figures = measure({how})
# Cleanly closed after: closing again does nothing and the app says it is closed.
if "app" in globals():
    app.close()
    try:
        app.launch(tarvensim.load_mjcf_str("<mujoco/>"))
    except render.RenderClosedError:
        figures["after"] = "closed"
else:
    figures["after"] = unraisable
render_probe.release_stuck_services()
"""


# The spheres of the loaders' model: a load of about a second. Under a sanitizer a load
# takes six to nine times as long (100,000 spheres: 86 s to read, 68 s to load with
# AddressSanitizer, 15 s and 7.6 s without, at load 45), past the child's timeout: there a
# tenth of them, whose load still outlasts the 20 ms before the signal many times over.
SPHERES = 10_000 if sanitizer_runtime() else 100_000


def loader_case(call):
    return f"""
from tarvensim import vsd
# One body with {SPHERES} spheres.
GEOMS = "".join(f'<geom type="sphere" pos="{{i * 0.01}} 0 0" size="0.01"/>' for i in range({SPHERES}))
TEXT = f"<mujoco><worldbody><body><freejoint/>{{GEOMS}}</body></worldbody></mujoco>"
PATH = os.path.join(TMP, "many_geoms.xml")
with open(PATH, "w") as file:
    file.write(TEXT)
WORLD = vsd.from_str(TEXT)
figures = measure(lambda: {call}, interrupt_once_inside=0.02)
figures["after"] = len(tarvensim.load_mjcf_str("<mujoco><worldbody><body><geom size='1'/></body></worldbody></mujoco>").links)
"""


def run_case(run_python, code, **names):
    prologue = "".join(f"{name} = {value!r}\n" for name, value in names.items())
    process = run_python(PRELUDE + prologue + textwrap.dedent(code) + "\nprint(json.dumps(figures))\n")
    assert process.returncode == 0, process.stderr
    figures = json.loads(process.stdout.splitlines()[-1])
    print(figures)
    return figures


@pytest.mark.parametrize(
    "solver, batch, kwargs, row",
    [
        ("DlsSolver", None, {"adaptive_damping": False}, [9]),
        ("DlsSolver", 8, {"adaptive_damping": False}, [8, 9]),
        ("GaussNewtonSolver", None, {}, [9]),
        ("GaussNewtonSolver", 8, {}, [8, 9]),
    ],
)
def test_sigint_ends_an_ik_solve(run_python, solver, batch, kwargs, row):
    figures = run_case(run_python, ik_case(solver, batch), KWARGS=kwargs)
    assert figures["outcome"] == "KeyboardInterrupt"
    assert figures["ticks_during_call"] > 0
    assert figures["after"] == row


@pytest.mark.parametrize("code, after", [(PLAN_CASE, "plan_failed"), (CARTESIAN_CASE, 1)], ids=["joint", "cartesian"])
def test_sigint_ends_a_plan_that_cannot_succeed(run_python, code, after):
    figures = run_case(run_python, code)
    assert figures["outcome"] == "KeyboardInterrupt"
    assert figures["ticks_during_call"] > 0
    assert figures["after"] == after


@needs_rendering
@pytest.mark.parametrize(
    "how, outcome, after",
    [
        ("close", "KeyboardInterrupt", "closed"),
        ("leave", "KeyboardInterrupt", "closed"),
        # A drop cannot raise: the handler's exception is reported as unraisable.
        ("drop", "returned", ["KeyboardInterrupt"]),
    ],
)
def test_sigint_ends_the_wait_for_a_render_service_that_does_not_answer(run_python, fixture_library, how, outcome,
                                                                      after):
    figures = run_case(run_python, render_case(how), FIXTURES=str(fixture_library))
    assert figures["outcome"] == outcome
    assert figures["ticks_during_call"] > 0
    assert figures["after"] == after


@pytest.mark.parametrize(
    "call",
    [
        "tarvensim.load_mjcf_str(TEXT)",
        "tarvensim._load_model_from_mjcf_urdf_file(PATH)",
        "vsd.from_str(TEXT)",
        "vsd._from_mjcf_urdf_file(PATH)",
        "vsd.build(WORLD)",
    ],
)
def test_a_signal_during_a_load_raises_as_it_returns(run_python, tmp_path, call):
    # The second thread, running while the load does, sends the signal 20 ms in: the
    # load itself raises it, as soon as it has returned.
    figures = run_case(run_python, loader_case(call), TMP=str(tmp_path))
    assert figures["outcome"] == "KeyboardInterrupt"
    assert figures["raised_inside"]
    assert figures["after"] == 1


def test_damped_least_squares_ends_once_no_step_is_accepted():
    # Toward an unreachable target every trial is rejected once the damping has reached
    # its ceiling: the solve ends there, whatever the iteration budget.
    model = tarvensim._load_model_from_mjcf_urdf_file(str(ARM7))
    chain = IkChain(model, "hand")
    data = tarvensim.SceneData(model)
    tarvensim.forward_kinematic(model, data)
    target = np.array([5, 0, 1, 0, 0, 0, 1], np.float32)
    small = DlsSolver(max_iter=1000).solve(chain, data, target)
    huge = DlsSolver(max_iter=10**7).solve(chain, data, target)
    np.testing.assert_array_equal(small, huge)
    assert 0 < huge[0] < 1000
    assert huge[1] > 1e-3


# A call of half a second or more on a thread of its own (its iteration budget doubled
# until a call takes a quarter second), while the main thread steps the same data.
BESIDE_A_LONG_CALL = """
import threading
def beside(long_call_of):
    budget = 100
    while True:
        started = time.perf_counter()
        long_call_of(budget)()
        budget *= 2
        if time.perf_counter() - started > 0.25:
            break
    running = threading.Thread(target=long_call_of(budget))
    running.start()
    time.sleep(0.1)
    try:
        tarvensim.step(model, data)
        refused = "stepped"
    except RuntimeError as error:
        refused = str(error)
    still_running = running.is_alive()
    running.join()
    tarvensim.step(model, data)
    return {"refused": refused, "still_running": still_running}
"""

IK_BESIDE = ARM + BESIDE_A_LONG_CALL + """
data = worlds(None)
figures = beside(lambda n: lambda: DlsSolver(max_iter=n, adaptive_damping=False).solve(chain, data, UNREACHABLE))
"""

PLAN_BESIDE = WALLED_ARM + BESIDE_A_LONG_CALL + """
figures = beside(lambda n: lambda: p.MotionPlanner(chain, max_iterations=n).plan(
    data, p.MotionPlanRequest(p.JointGoal([1.0]))))
"""


@pytest.mark.parametrize("code, call", [(IK_BESIDE, "an inverse-kinematics solve"), (PLAN_BESIDE, "a plan")],
                         ids=["ik", "plan"])
def test_a_step_beside_a_long_call_on_the_same_data_is_refused(run_python, code, call):
    figures = run_case(run_python, code)
    assert figures["still_running"], "the long call ended before the step: lengthen it"
    assert figures["refused"] == f"scene data is in use by {call} on another thread"

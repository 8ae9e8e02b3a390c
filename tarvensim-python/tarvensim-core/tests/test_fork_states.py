"""What a forked child inherits that it cannot use: the in-use marks of calls running on
the parent's other threads, a oneTBB that another part of the module started, a launched
render app whose service thread stays in the parent. Each child must step a batch and
end within 10 s (60 s under a sanitizer), or it is killed and the test fails."""

import os
import pickle
import select
import signal
import threading
import time

import numpy as np
import pytest

import tarvensim
import render_support
from arm7_reference import ARM7
from batch_call_forks import TORN, child_reads_steps_and_sets_options, humanoid_batch_positions, loop_of
from conftest import EXAMPLE_HUMANOID, PENDULUM_AND_STONE, needs_rendering
from sanitizers import sanitizer_runtime
from test_coacd_decompose import CUBE_OBJ

# A hang limit. Under a sanitizer a child that steps and ends takes 4 to 6 s of its 10
# (AddressSanitizer, at load 35) and more on a busier machine, so there it has 60.
CHILD_LIMIT = 60.0 if sanitizer_runtime() else 10.0


def skip_beside_allocating_threads():
    """GCC 12's libasan takes no lock of its allocator around fork(), as glibc's malloc
    does: a child forked while another thread allocates may find an allocator lock held
    by a thread it does not have, and waits for it forever (seen: the render app's child,
    its one thread waiting on a futex inside the sanitizer's heap)."""
    if sanitizer_runtime() == "libasan":
        pytest.skip("GCC 12's libasan does not lock its allocator around fork(): a child forked while another "
                    "thread allocates can wait forever for a lock that thread held")


# Waits for a child for at most CHILD_LIMIT seconds; prints how it ended.
WAIT_FOR_CHILD = f"""
import os, time
def wait_for_child(pid):
    deadline = time.monotonic() + {CHILD_LIMIT}
    while (ended := os.waitpid(pid, os.WNOHANG)) == (0, 0) and time.monotonic() < deadline:
        time.sleep(0.01)
    if ended == (0, 0):
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        return "the child did not end"
    return f"child exit code {{os.waitstatus_to_exitcode(ended[1])}}"
"""

# The child's part: a batch stepped on a pool of its own, then a normal exit.
STEP_IN_CHILD = f"""
def step_a_batch():
    import numpy as np, tarvensim
    model = tarvensim.load_mjcf_str({PENDULUM_AND_STONE!r})
    data = tarvensim.SceneData(model, [64])
    model.step_n(data, 10)
    print("child stepped", bool(np.isfinite(data.dof_pos).all()), flush=True)
"""


def child_report(read_end: int, pid: int) -> object:
    """The pickled report a child writes to its pipe; "timed out" after CHILD_LIMIT, or
    "ended by signal N" for a child that a signal ended before it wrote one."""
    received = b""
    deadline = time.monotonic() + CHILD_LIMIT
    while (left := deadline - time.monotonic()) > 0 and select.select([read_end], [], [], left)[0]:
        chunk = os.read(read_end, 1 << 16)
        if not chunk:
            break
        received += chunk
    else:
        os.kill(pid, signal.SIGKILL)
        os.close(read_end)
        os.waitpid(pid, 0)
        return "timed out"
    os.close(read_end)
    _, status = os.waitpid(pid, 0)
    if received:
        return pickle.loads(received)
    return f"ended by signal {os.WTERMSIG(status)}" if os.WIFSIGNALED(status) else "ended without a report"


def forked_report(action) -> object:
    """Forks; the child runs `action` and sends back what it returns (or the repr of what
    it raised), then ends at once. The parent's copy of that report, as child_report."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(read_end)
            try:
                report = action()
            except BaseException as error:
                report = ("error", repr(error))
            with os.fdopen(write_end, "wb") as pipe:
                pickle.dump(report, pipe)
        finally:
            os._exit(0)
    os.close(write_end)
    return child_report(read_end, pid)


# Forks per case, each at a random moment of the other thread's loop; the benchmark
# bench/fork_during_batch_calls.py runs the full tables.
FORKS = 12


@pytest.mark.parametrize("call", ["step_n", "step_n, reset", "forward_kinematic"])
def test_children_forked_during_another_threads_batch_call_see_whole_worlds_or_refuse_them(call):
    skip_beside_allocating_threads()
    model, data, positions, poses = humanoid_batch_positions()
    loop = loop_of(call, model, data, positions)
    stop = threading.Event()

    def keep_calling():
        while not stop.is_set():
            loop()

    other = threading.Thread(target=keep_calling)
    other.start()
    rng = np.random.default_rng(11)
    reports = []
    try:
        for _ in range(FORKS):
            time.sleep(rng.uniform(0.0, 0.05))
            reports.append(forked_report(lambda: child_reads_steps_and_sets_options(call, model, data, poses)))
    finally:
        stop.set()
        other.join()
    print(call, "children that found the worlds torn:", sum(r[0] == "torn" for r in reports if len(r) == 3),
          "of", FORKS)
    assert all(report[1:] == (True, True) and report[0] in ("torn", "whole") for report in reports), reports
    # The parent's marks are its own: its data and model are free again.
    model.options.timestep = model.options.timestep
    model.step_n(data, 1)


def test_a_child_forked_during_a_step_of_a_view_keeps_the_whole_batch_refused_until_a_full_reset(pendulum):
    skip_beside_allocating_threads()
    data = tarvensim.SceneData(pendulum, [64])
    view = data[[True] * 32 + [False] * 32]
    stop = threading.Event()

    def keep_stepping():
        while not stop.is_set():
            pendulum.step_n(view, 2000)

    def refusals_until_a_full_reset():
        # Each step: what it ended with (the error's text, or "ok").
        def outcome(call):
            try:
                call()
                return "ok"
            except RuntimeError as error:
                return str(error)
        return [
            outcome(lambda: data[40].dof_pos),
            outcome(lambda: view.reset(pendulum)),
            outcome(lambda: pendulum.step(data)),
            outcome(lambda: data.reset(pendulum, forward_kinematic=True)),
            outcome(lambda: (pendulum.step_n(view, 3), data.dof_pos)),
        ]

    stepper = threading.Thread(target=keep_stepping)
    stepper.start()
    try:
        while True:
            try:
                data.dof_pos
                continue  # between two calls: fork while the step holds the worlds
            except RuntimeError as error:
                assert str(error) == "scene data is in use by a step on another thread"
            report = forked_report(refusals_until_a_full_reset)
            break
    finally:
        stop.set()
        stepper.join()
    assert report == [TORN, TORN, TORN, "ok", "ok"]


def test_a_child_of_a_parent_that_only_ran_a_decomposition_steps_a_batch(run_python, tmp_path):
    if sanitizer_runtime() == "libtsan":
        pytest.skip("GCC 12's libtsan keeps the parent's live threads (here oneTBB's workers, which "
                    "no fork handler of ours stops) in the child's thread registry: a thread the child "
                    "starts on a stack of theirs ends it with \"dup thread with used id\"")
    # A cube without its last two faces is not closed: the decomposition first rebuilds
    # it as a closed surface, on oneTBB's workers.
    cube = tmp_path / "open_cube.obj"
    cube.write_text("\n".join(CUBE_OBJ.splitlines()[:-2]) + "\n")
    process = run_python(WAIT_FOR_CHILD + STEP_IN_CHILD + f"""
import sys, tarvensim
tarvensim.coacd.decompose({str(cube)!r}, output={str(tmp_path / "parts")!r})
assert len(os.listdir("/proc/self/task")) > 1, "oneTBB did not start"
pid = os.fork()
if pid == 0:
    step_a_batch()
    sys.exit(0)
print(wait_for_child(pid))
""")
    assert process.returncode == 0, process.stderr
    assert process.stdout.splitlines() == ["child stepped True", "child exit code 0"], process.stderr


@needs_rendering
def test_a_child_inheriting_a_launched_render_app_steps_and_exits(run_python, tmp_path):
    skip_beside_allocating_threads()
    runtime = tmp_path / "runtime"
    runtime.mkdir(mode=0o700)
    process = run_python(WAIT_FOR_CHILD + STEP_IN_CHILD + f"""
import sys, tarvensim
from tarvensim import render
model = tarvensim.load_mjcf_str({PENDULUM_AND_STONE!r})
app = render.RenderApp(headless=True)
app.launch(model)
app.sync(tarvensim.SceneData(model), wait=True)
pid = os.fork()
if pid == 0:
    # The parent's app is closed here: its service thread is not in this process.
    print("child sees the app closed", app.is_closed, flush=True)
    app.close()
    step_a_batch()
    sys.exit(0)
print(wait_for_child(pid))
app.sync(tarvensim.SceneData(model), wait=True)
app.close()
print("parent closed its app", app.is_closed)
""", env=render_support.gpu_environment(runtime))
    assert process.returncode == 0, process.stderr
    assert process.stdout.splitlines() == [
        "child sees the app closed True", "child stepped True", "child exit code 0", "parent closed its app True",
    ], process.stderr


def test_a_child_forked_during_another_threads_plan_changes_the_planner():
    skip_beside_allocating_threads()
    # The plan holds the planner (shared) and reads its world without the lock; the
    # child, which has no such thread, may change the planner and plan itself.
    from tarvensim import planner as p
    from tarvensim.ik import IkChain
    from test_motion_planner import LEFT, RIGHT, load, world

    model = load()
    planner = p.MotionPlanner(IkChain(model, "hand"))
    data = world(model, LEFT)
    request = p.MotionPlanRequest(p.JointGoal(RIGHT))
    stop = threading.Event()

    def keep_planning():
        while not stop.is_set():
            planner.plan(data, request)

    def change_the_planner_and_plan():
        planner.clear_excluded_bodies(model)
        model.options.timestep = model.options.timestep
        return ("ok", planner.plan(data, request).status)

    planning = threading.Thread(target=keep_planning)
    planning.start()
    reports = []
    try:
        while len(reports) < 5:
            try:
                planner.clear_excluded_bodies(model)
                continue  # between two plans: fork while one holds the planner
            except RuntimeError:
                pass
            reports.append(forked_report(change_the_planner_and_plan))
    finally:
        stop.set()
        planning.join()
    assert reports == [("ok", "success")] * 5



# A fork made by a signal handler during a batch inverse-kinematics solve: the parent's
# handler then stops its solve; the child returns into a solve whose work ran on a thread
# it does not have, which raises, and the child goes on solving and stepping.
FORK_IN_AN_IK_HANDLER = WAIT_FOR_CHILD + f"""
import signal, threading
import numpy as np
import tarvensim
from tarvensim.ik import DlsSolver, IkChain
model = tarvensim._load_model_from_mjcf_urdf_file({str(ARM7)!r})
chain = IkChain(model, "hand")
data = tarvensim.SceneData(model, [8])
tarvensim.forward_kinematic(model, data)
UNREACHABLE = np.array([5, 0, 1, 0, 0, 0, 1], np.float32)
child = None
def fork_in_handler(signum, frame):
    global child
    child = os.fork()
    if child != 0:
        raise KeyboardInterrupt
signal.signal(signal.SIGINT, fork_in_handler)
threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT)).start()
try:
    DlsSolver(max_iter=10**9, adaptive_damping=False).solve(chain, data, UNREACHABLE)
    outcome = "returned"
except (KeyboardInterrupt, RuntimeError) as error:
    outcome = type(error).__name__ + ": " + str(error)
shape = list(np.shape(DlsSolver(max_iter=5).solve(chain, data, UNREACHABLE)))
tarvensim.step(model, data)
if child == 0:
    print("child:", outcome, shape, flush=True)
    os._exit(0)
print(wait_for_child(child))
print("parent:", outcome, shape)
"""


def test_a_child_forked_by_a_signal_handler_during_a_batch_ik_solve_goes_on(run_python):
    skip_beside_allocating_threads()
    process = run_python(FORK_IN_AN_IK_HANDLER)
    assert process.returncode == 0, process.stderr
    assert process.stdout.splitlines() == [
        "child: RuntimeError: this process was forked by a signal handler while the call ran on another thread, "
        "which the child does not have; the call ended without a result [8, 9]",
        "child exit code 0",
        "parent: KeyboardInterrupt:  [8, 9]",
    ], process.stderr


# A child forked by another thread while the main thread's long step_n has pointed the
# signal wake-up descriptor at a pipe of its own: the child's interpreter has its own
# descriptor back. The parent's step then ends on Ctrl-C as ever.
WAKEUP_IN_A_CHILD = WAIT_FOR_CHILD + f"""
import signal, threading
import tarvensim
model = tarvensim._load_model_from_mjcf_urdf_file({str(EXAMPLE_HUMANOID)!r})
data = tarvensim.SceneData(model, [64])
own_read, own_write = os.pipe()
os.set_blocking(own_write, False)
signal.set_wakeup_fd(own_write)
def fork_then_interrupt():
    time.sleep(0.3)
    pid = os.fork()
    if pid == 0:
        print("child wake-up descriptor is its own:", signal.set_wakeup_fd(-1) == own_write, flush=True)
        os._exit(0)
    print(wait_for_child(pid), flush=True)
    signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)
forker = threading.Thread(target=fork_then_interrupt)
forker.start()
try:
    model.step_n(data, 2**31)
except KeyboardInterrupt as interrupt:
    print(str(interrupt).split(" after ")[0])
forker.join()
print("parent wake-up descriptor is its own:", signal.set_wakeup_fd(-1) == own_write)
"""


def test_a_child_forked_during_a_long_step_n_has_its_signal_wakeup_descriptor_back(run_python):
    skip_beside_allocating_threads()
    process = run_python(WAKEUP_IN_A_CHILD)
    assert process.returncode == 0, process.stderr
    assert process.stdout.splitlines() == [
        "child wake-up descriptor is its own: True", "child exit code 0", "interrupted",
        "parent wake-up descriptor is its own: True",
    ], process.stderr

"""A program whose main thread ends while daemon threads loop over calls that let go of
the interpreter lock: the interpreter ends them as they ask for the lock back, and the
program exits with its own status (no abort). Each run is a process of its own."""

import pytest

from conftest import EXAMPLE_HUMANOID
from test_motion_planner import MJCF

RUNS = 3

SETUP = f"""
import sys, threading, time
import numpy as np
import tarvensim
from tarvensim import planner as p
from tarvensim.ik import DlsSolver, IkChain

humanoid = tarvensim._load_model_from_mjcf_urdf_file({str(EXAMPLE_HUMANOID)!r})
arm = tarvensim._load_model_from_mjcf_urdf_file({str(MJCF / "arm7_scene.xml")!r})
chain = IkChain(arm, "hand")
"""

# Per kind of call: what each daemon thread makes for itself, and its call.
CALLS = {
    "step_n on 64 worlds": ("tarvensim.SceneData(humanoid, [64])", "humanoid.step_n(own, 5)"),
    "batch forward_kinematic": ("tarvensim.SceneData(humanoid, [64])", "tarvensim.forward_kinematic(humanoid, own)"),
    "batch inverse kinematics": ("tarvensim.SceneData(arm, [64])", "DlsSolver().solve(chain, own, target)"),
    "plan": ("tarvensim.SceneData(arm)", "planner.plan(own, request)"),
}


def program(own: str, call: str) -> str:
    return SETUP + f"""
tarvensim.forward_kinematic(arm, tarvensim.SceneData(arm, [2]))
target = chain.get_end_effector_pose(tarvensim.SceneData(arm))
planner = p.MotionPlanner(chain)
start = tarvensim.SceneData(arm).dof_pos
goal = start.copy()
goal[-7:] = [0.6, 1.0, 0, 0, 0, 0, 0]
request = p.MotionPlanRequest(p.JointGoal(goal[-7:]))
started = threading.Barrier(3)

def loop():
    own = {own}
    started.wait()
    while True:
        {call}

for _ in range(2):
    threading.Thread(target=loop, daemon=True).start()
started.wait()
time.sleep(0.05)
print("main ends")
"""


@pytest.mark.parametrize("kind", CALLS)
def test_the_main_thread_ends_while_daemon_threads_loop_over_released_calls(run_python, kind):
    code = program(*CALLS[kind])
    for _ in range(RUNS):
        process = run_python(code)
        # A call that raised would have ended its thread early, proving nothing.
        assert (process.returncode, process.stdout) == (0, "main ends\n"), process.stderr
        assert "Traceback" not in process.stderr, process.stderr

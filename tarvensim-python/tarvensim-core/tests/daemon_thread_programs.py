"""Programs whose main thread ends while two daemon threads loop over one kind of call that
lets go of the interpreter lock (used by test_daemon_thread_exit.py and
bench/daemon_thread_exit.py)."""

import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[3]

SETUP = f"""
import threading, time
import tarvensim
from tarvensim import planner as p
from tarvensim.ik import DlsSolver, IkChain

humanoid = tarvensim._load_model_from_mjcf_urdf_file({str(ROOT / "examples" / "humanoid.xml")!r})
arm = tarvensim._load_model_from_mjcf_urdf_file({str(ROOT / "testdata" / "mjcf" / "arm7_scene.xml")!r})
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
    """The program for one kind of call: it prints "main ends" as its main thread ends."""
    return SETUP + f"""
target = chain.get_end_effector_pose(tarvensim.SceneData(arm))
planner = p.MotionPlanner(chain)
request = p.MotionPlanRequest(p.JointGoal([0.6, 1.0, 0, 0, 0, 0, 0]))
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

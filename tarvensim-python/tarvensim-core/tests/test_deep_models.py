"""Models nested thousands of bodies deep (ropes, cables, snakes, welded chains of parts)
load from Python on the main thread and on a thread with a small stack, and a file nested
a million elements deep is refused, never crashing the interpreter. Each load of a deep
file runs in a child process: a crash there fails the test instead of ending pytest."""

import textwrap

import pytest

# A rope of `depth` bodies, each hanging 2 cm below the last on a hinge (or welded to it,
# without joints), the whole nest written one body inside the next.
ROPE_GENERATOR = """
def rope(depth, hinged):
    joint = '<joint type="hinge" axis="0 1 0" damping="0.001"/>' if hinged else ""
    opening = (f'<body pos="0 0 -0.02">{joint}<geom type="sphere" size="0.008" mass="0.01"/>' * depth)
    return ('<mujoco><option timestep="0.002"/><worldbody>'
            '<body pos="0 0 1"><joint type="hinge" axis="0 1 0"/>'
            '<geom type="sphere" size="0.008" mass="0.01"/>'
            + opening + "</body>" * depth + "</body></worldbody></mujoco>")
"""


def run_child(run_python, body):
    process = run_python(ROPE_GENERATOR + textwrap.dedent(body))
    assert process.returncode == 0, f"the child ended with {process.returncode}:\n{process.stderr[-3000:]}"
    return process.stdout


@pytest.mark.parametrize("depth, hinged", [(2000, True), (5000, True), (5000, False)],
                         ids=["rope-2000", "rope-5000", "welded-5000"])
@pytest.mark.parametrize("on_thread", [False, True], ids=["main-thread", "small-stack-thread"])
def test_deep_chains_load(run_python, depth, hinged, on_thread):
    out = run_child(run_python, f"""
        import threading
        import tarvensim

        result = {{}}
        def load():
            try:
                model = tarvensim.load_mjcf_str(rope({depth}, {hinged}))
                result["links"] = model.num_links
            except BaseException as error:
                result["error"] = repr(error)

        if {on_thread}:
            threading.stack_size(1 << 20)
            thread = threading.Thread(target=load)
            thread.start()
            thread.join()
        else:
            load()
        print(result)
    """)
    # The rope's links: the pivot and the nested bodies.
    assert f"'links': {depth + 1}" in out, out


def test_a_welded_chain_of_5000_bodies_steps_with_finite_state(run_python):
    out = run_child(run_python, """
        import numpy as np
        import tarvensim

        model = tarvensim.load_mjcf_str(rope(5000, False))
        data = tarvensim.SceneData(model)
        model.step_n(data, 1000)
        print("finite", bool(np.isfinite(data.dof_pos).all() and np.isfinite(data.dof_vel).all()))
    """)
    assert "finite True" in out, out


def test_a_hinged_rope_of_2000_bodies_hangs_at_rest_through_a_step(run_python):
    # One step: the joint-space inertia of a chain this long is dense, and each step
    # factorises it in double precision (0.2 to 0.5 s at 2,000 links). The rope hangs straight
    # down from its pivot, where gravity turns no hinge: it stays at rest.
    out = run_child(run_python, """
        import numpy as np
        import tarvensim

        model = tarvensim.load_mjcf_str(rope(2000, True))
        data = tarvensim.SceneData(model)
        model.step(data)
        print("finite", bool(np.isfinite(data.dof_pos).all() and np.isfinite(data.dof_vel).all()))
        print("fastest", float(np.abs(data.dof_vel).max()))
    """)
    assert "finite True" in out, out
    fastest = float(out.rsplit("fastest", 1)[1])
    print(f"a hanging rope of 2000 hinged bodies after one step: fastest joint {fastest} rad/s")
    assert fastest < 1e-3


@pytest.mark.parametrize("element", ["body", "frame", "unknown"])
def test_a_million_nested_elements_are_refused_clearly(run_python, element):
    out = run_child(run_python, f"""
        import time
        import tarvensim

        depth = 1_000_000
        text = "<mujoco><worldbody>" + "<{element}>" * depth + "</{element}>" * depth + "</worldbody></mujoco>"
        started = time.monotonic()
        try:
            tarvensim.load_mjcf_str(text)
            print("loaded")
        except RuntimeError as error:
            print("error:", error)
        print("seconds", round(time.monotonic() - started, 1))
    """)
    assert "error:" in out and "nesting deeper than 100000 levels" in out, out
    seconds = float(out.rsplit("seconds", 1)[1])
    print(f"a million nested <{element}> refused in {seconds} s")

"""Batches give the same worlds whatever the pool's size: one worker (one run of
worlds), three workers with two worlds (an empty left half), and many workers."""

import numpy as np
import pytest

from conftest import PENDULUM_AND_STONE

STEP_BATCHES = """
import numpy as np, tarvensim
{init}
model = tarvensim.load_mjcf_str({mjcf!r})
for n in (0, 1, 2, 7):
    data = tarvensim.SceneData(model, [n])
    data.set_dof_vel(np.linspace(-1, 1, n * model.num_dof_vel, dtype=np.float32).reshape(n, model.num_dof_vel))
    model.step_n(data, 4)
    model.step(data[tarvensim.DisjointIndices(list(range(n))[::-1])])
    print(n, data.dof_pos.tobytes().hex())
"""


@pytest.mark.parametrize("num_threads", [1, 3])
def test_results_do_not_depend_on_the_pool(run_python, num_threads):
    runs = [
        run_python(STEP_BATCHES.format(init=init, mjcf=PENDULUM_AND_STONE))
        for init in ("", f"tarvensim.init_thread_pool(num_threads={num_threads})")
    ]
    for run in runs:
        assert run.returncode == 0, run.stderr
    default, sized = (run.stdout.splitlines() for run in runs)
    assert len(default) == 4 and default == sized
    assert default[0] == "0 "

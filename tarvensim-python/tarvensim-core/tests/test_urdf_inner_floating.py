"""A URDF `floating` joint below the root frees its link: a body of its own, with a
free joint named after the floating joint, starting where the tree held it and then
moving in the world frame, unheld by the links above it."""

import numpy as np
import pytest

import tarvensim

INERTIAL = '<inertial><mass value="1"/><inertia ixx="0.01" iyy="0.01" izz="0.01" ixy="0" ixz="0" iyz="0"/></inertial>'
# world -fixed- base -hinge j, 1 m up, turned 90° about z- arm -floating f, 1 m along x- ball
ROBOT = f"""<robot name="r">
<link name="world"/><link name="base">{INERTIAL}</link><link name="arm">{INERTIAL}</link><link name="ball">{INERTIAL}</link>
<joint name="w" type="fixed"><parent link="world"/><child link="base"/></joint>
<joint name="j" type="revolute"><parent link="base"/><child link="arm"/><origin xyz="0 0 1" rpy="0 0 1.5707963267948966"/>
<axis xyz="0 0 1"/><limit lower="-1" upper="1"/></joint>
<joint name="f" type="floating"><parent link="arm"/><child link="ball"/><origin xyz="1 0 0"/></joint>
</robot>"""


def test_the_freed_link_falls_freely_from_where_the_tree_held_it(tmp_path):
    path = tmp_path / "robot.urdf"
    path.write_text(ROBOT)
    model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    base = model.get_floating_base("f")
    data = tarvensim.SceneData(model, [])
    start = base.get_translation(data)
    # (0, 0, 1) + Rz(90°)·(1, 0, 0)
    np.testing.assert_allclose(start, [0, 1, 1], atol=1e-6)
    dt = model.options.timestep
    steps = 250
    for _ in range(steps):
        tarvensim.step(model, data)
    # Semi-implicit Euler under g = 9.81: z_n = z_0 − g·dt²·n(n+1)/2.
    fallen = 9.81 * dt * dt * steps * (steps + 1) / 2
    end = base.get_translation(data)
    print(f"fell {start[2] - end[2]:.6f} m in {steps * dt:.3f} s; expected {fallen:.6f} m")
    np.testing.assert_allclose(end, [0, 1, 1 - fallen], rtol=1e-4, atol=1e-5)
    # The hinge keeps its one coordinate; the ball has seven of its own.
    assert model.num_dof_pos == 1 + 7

"""A rope of 400 hinged links, loaded from URDF: its joint-space inertia is too
ill-conditioned for single precision, so its factorisation falls back to double
precision, and the rope steps with finite state."""

import numpy as np

import tarvensim

LINKS = 400


def rope_urdf(links: int) -> str:
    """10 g spheres 2 cm apart on hinges about x, the first joint tilted 0.3 rad."""
    inertial = (
        '<inertial><mass value="0.01"/>'
        '<inertia ixx="4e-7" iyy="4e-7" izz="4e-7" ixy="0" ixz="0" iyz="0"/></inertial>'
    )
    parts = ['<robot name="rope">', '<link name="world"/>']
    parts += [f'<link name="l{i}">{inertial}</link>' for i in range(links)]
    for i in range(links):
        parent = "world" if i == 0 else f"l{i - 1}"
        origin = '<origin xyz="0 0 0" rpy="0.3 0 0"/>' if i == 0 else '<origin xyz="0 0 -0.02"/>'
        parts.append(
            f'<joint name="j{i}" type="continuous"><parent link="{parent}"/><child link="l{i}"/>'
            f'{origin}<axis xyz="1 0 0"/></joint>'
        )
    parts.append("</robot>")
    return "\n".join(parts)


def load_rope(tmp_path):
    path = tmp_path / "rope.urdf"
    path.write_text(rope_urdf(LINKS))
    return tarvensim._load_model_from_mjcf_urdf_file(str(path))


def test_a_rope_of_400_links_steps_a_thousand_steps_with_finite_state(tmp_path):
    model = load_rope(tmp_path)
    assert model.num_dof_vel == LINKS
    data = tarvensim.SceneData(model)
    model.step_n(data, 1000)
    assert np.isfinite(data.dof_pos).all()
    assert np.isfinite(data.dof_vel).all()
    # Every sphere stays within the rope's length of the pivot (2 cm a link).
    positions = np.asarray(model.get_link_poses(data))[..., :3].reshape(-1, 3)
    assert np.linalg.norm(positions, axis=1).max() <= 0.02 * LINKS


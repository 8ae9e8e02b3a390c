"""A mesh ball of 1,280 facets (an icosphere, radius 5 cm), dropped turning and rolling onto
a plane, comes to rest on one facet: the facet's three corners are its support polygon, a
few millimetres across. A contact rule that makes such a facet one point lets the ball roll
on at 0.1–0.2 m/s after 6 s (one point under a ball holds no torque), so this guards the
hull–plane manifold against rules that merge a rounded mesh's facets by size."""

import struct

import numpy as np
import pytest

import tarvensim

RADIUS = 0.05
SUBDIVISIONS = 3
SECONDS = 6.0
# The last second's fastest speed and spin once it lies; a ball left rolling on one
# point moves at 0.1 m/s and turns at 2 rad/s.
RESTING_SPEED = 1e-4
RESTING_SPIN = 1e-2


def icosphere(subdivisions):
    """Vertices on the unit sphere and triangles: an icosahedron, each triangle split in
    four `subdivisions` times, the new vertices pushed out to the sphere."""
    t = (1 + 5 ** 0.5) / 2
    vertices = [np.array(v) / np.linalg.norm(v) for v in (
        (-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t),
        (0, -1, -t), (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1))]
    triangles = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4),
                 (11, 10, 2), (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8),
                 (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(subdivisions):
        middles = {}

        def middle(a, b):
            if (min(a, b), max(a, b)) not in middles:
                m = vertices[a] + vertices[b]
                vertices.append(m / np.linalg.norm(m))
                middles[(min(a, b), max(a, b))] = len(vertices) - 1
            return middles[(min(a, b), max(a, b))]

        split = []
        for a, b, c in triangles:
            ab, bc, ca = middle(a, b), middle(b, c), middle(c, a)
            split += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        triangles = split
    return np.array(vertices), triangles


def binary_stl(vertices, triangles):
    facets = b"".join(struct.pack("<12fH", 0, 0, 0, *vertices[a], *vertices[b], *vertices[c], 0)
                      for a, b, c in triangles)
    return b"\0" * 80 + struct.pack("<I", len(triangles)) + facets


@pytest.fixture
def ball(tmp_path):
    vertices, triangles = icosphere(SUBDIVISIONS)
    (tmp_path / "ball.stl").write_bytes(binary_stl(RADIUS * vertices, triangles))
    (tmp_path / "ball.xml").write_text(f"""<mujoco><asset><mesh name="ball" file="{tmp_path}/ball.stl"/></asset>
      <worldbody><geom type="plane" size="5 5 .1"/>
        <body pos="0 0 .2" euler="10 20 30"><freejoint/><geom type="mesh" mesh="ball"/></body>
      </worldbody></mujoco>""")
    return tarvensim._load_model_from_mjcf_urdf_file(str(tmp_path / "ball.xml"))


def test_a_faceted_ball_rolls_to_rest_on_a_facet(ball):
    data = tarvensim.SceneData(ball)
    data.set_dof_vel(np.array([0.3, 0.1, 0.0, 2.0, -1.0, 0.5], dtype=np.float32))
    dt = ball.options.timestep
    steps, last_second = round(SECONDS / dt), round(1.0 / dt)
    speed = spin = 0.0
    for step in range(steps):
        ball.step(data)
        if step >= steps - last_second:
            speed = max(speed, float(np.linalg.norm(ball.get_link_linear_velocities(data), axis=1).max()))
            spin = max(spin, float(np.linalg.norm(ball.get_link_angular_velocities(data), axis=1).max()))
    height = float(np.array(ball.get_link_poses(data))[0, 2])
    contacts = len(data.low.get_contacts())
    print(f"last second: speed {speed:.2e} m/s, spin {spin:.2e} rad/s; centre at {height:.5f} m, {contacts} contacts")
    assert speed < RESTING_SPEED and spin < RESTING_SPIN
    # On a facet: its centre within a millimetre of the radius above the plane, the
    # facet's corners touching.
    assert abs(height - RADIUS) < 1e-3
    assert contacts == 3

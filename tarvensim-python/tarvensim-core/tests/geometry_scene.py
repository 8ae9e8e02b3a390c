"""A scene with one geometry of every primitive shape, three height fields and two
moving links, shared by the geometry and height-field tests, and a scene of mesh and
SDF geometries."""

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT

# "steps": 2 x 2 samples 0, 1 (row 0, the -y side), 2, 3, half extents 0.5 (spacing 1).
# "wide": 3 rows x 4 columns, half extents 3 x 2 (spacing 2), heights halved by the
# normalisation (largest sample 12 scaled to 6). "flat": all zero.
# MJCF writes the rows of a height field from +y down to -y.
GEOMETRY_SCENE = """
<mujoco>
  <asset>
    <hfield name="steps" nrow="2" ncol="2" size="0.5 0.5 3 0.1" elevation="2 3 0 1"/>
    <hfield name="wide" nrow="3" ncol="4" size="3 2 6 0.1" elevation="0 1 2 3  4 5 6 7  8 9 10 12"/>
    <hfield name="flat" nrow="2" ncol="2" size="5 5 1 0.1" elevation="0 0 0 0"/>
  </asset>
  <worldbody>
    <geom name="floor" type="plane" size="0 0 1"/>
    <geom name="pad" type="plane" size="2 3 0.1" pos="0 0 -1"/>
    <geom name="ground" type="hfield" hfield="steps" pos="0 0 2"/>
    <geom name="field" type="hfield" hfield="wide" pos="10 0 0"/>
    <geom name="level" type="hfield" hfield="flat" pos="0 20 0"/>
    <geom name="marker" type="sphere" size="0.5" pos="1 2 3" friction="0.7 0.01 0.002"/>
    <geom name="turned" type="box" size="1 2 3" pos="4 0 0" quat="0.70710678 0 0 0.70710678"/>
    <geom name="pill" type="capsule" size="0.1 0.5" pos="0 4 0"/>
    <geom name="can" type="cylinder" size="0.2 0.3" pos="0 5 0"/>
    <geom name="egg" type="ellipsoid" size="0.1 0.2 0.3" pos="0 6 0"/>
    <body name="frame" pos="0 0 3">
      <freejoint/>
      <geom name="torso" type="box" size="0.1 0.1 0.1"/>
    </body>
    <body name="spinner" pos="0 -5 1">
      <joint name="spin" type="hinge" axis="0 0 1"/>
      <geom name="tip" type="sphere" size="0.1" pos="1 0 0"/>
    </body>
  </worldbody>
</mujoco>
"""

ASSETS = REPO_ROOT / "testdata" / "mjcf" / "assets"

# "slab" is the 0.2 cube of block.obj scaled to half extents (1, 1, 0.25), its top at
# z = 0.5; "pad" is the cube scaled to half extents (0.5, 0.5, 0.1), collided through
# its signed distance field, its top at z = 0.2. A ball and a brick drop onto each.
# The pyramid (vertices from (0, 0, 0) to (1, 1, 1)) turns with the hinge of "arm".
MESH_SCENE = f"""
<mujoco>
  <compiler meshdir="{ASSETS}"/>
  <option timestep="0.005"/>
  <asset>
    <mesh name="slab" file="block.obj" scale="10 10 2.5"/>
    <mesh name="pad" file="block.obj" scale="5 5 1"/>
    <mesh name="pyramid" file="pyramid.obj"/>
  </asset>
  <worldbody>
    <geom name="floor" type="plane" size="0 0 1"/>
    <geom name="slab" type="mesh" mesh="slab" pos="0 0 0.25" friction="0.8 0.02 0.003"/>
    <geom name="pad" type="sdf" mesh="pad" pos="5 0 0.1"/>
    <body name="ball" pos="0.2 -0.3 0.8"><freejoint/><geom name="ball" type="sphere" size="0.1"/></body>
    <body name="brick" pos="-0.3 0.4 0.8">
      <freejoint/><geom name="brick" type="box" size="0.1 0.1 0.05" friction="0.8 0.02 0.003"/>
    </body>
    <body name="pebble" pos="4.8 -0.2 0.5"><freejoint/><geom name="pebble" type="sphere" size="0.05"/></body>
    <body name="crate" pos="5.1 0.1 0.5"><freejoint/><geom name="crate" type="box" size="0.1 0.1 0.1"/></body>
    <body name="arm" pos="0 -5 1">
      <joint name="hinge" type="hinge" axis="0 0 1"/>
      <geom name="pyramid" type="mesh" mesh="pyramid" pos="0.5 0 0" contype="0" conaffinity="0"/>
    </body>
  </worldbody>
</mujoco>
"""

# DoF positions: the frame's x, y, z and quaternion (x, y, z, w), then the hinge.
FRAME = slice(0, 7)


@pytest.fixture(scope="session")
def scene():
    return tarvensim.load_mjcf_str(GEOMETRY_SCENE)


def batch(model, n=None):
    """Worlds with their link poses computed: one world, or a batch of n."""
    data = tarvensim.SceneData(model) if n is None else tarvensim.SceneData(model, [n])
    tarvensim.forward_kinematic(model, data)
    return data


def place_frame(model, data, position, quaternion=(0, 0, 0, 1)):
    """Puts the free frame at `position` with `quaternion` (x, y, z, w) in every world."""
    dof = np.zeros(data.shape + (model.num_dof_pos,), np.float32)
    dof[..., FRAME] = list(position) + list(quaternion)
    data.set_dof_pos(dof, model)
    tarvensim.forward_kinematic(model, data)

"""A small scene for the element handles, loaded once per test session.

A free "robot" (a box) with a hinge (limited, armature 0.25, friction loss 0.5,
axis given unnormalised) followed by a ball joint; a slider "arm"; a mocap
"target"; a welded "post"; a free "stone" without joints. Two motors drive the
hinge and the slider.

DoF positions: robot [0:7] (x, y, z, quaternion x, y, z, w), hip [7], knee [8:12],
slider [12], stone [13:20]. DoF velocities: robot [0:6], hip [6], knee [7:10],
slider [10], stone [11:17].
"""

import pytest

import tarvensim

ELEMENTS_XML = """
<mujoco>
  <compiler angle="radian"/>
  <option timestep="0.01"/>
  <worldbody>
    <body name="robot" pos="0 0 1">
      <freejoint name="root"/>
      <geom type="box" size="0.1 0.1 0.1"/>
      <body name="upper" pos="0 0 -0.2">
        <joint name="hip" type="hinge" axis="0 2 0" range="-1.57 1.57" limited="true"
               armature="0.25" frictionloss="0.5"/>
        <geom type="capsule" fromto="0 0 0 0 0 -0.3" size="0.05"/>
        <body name="lower" pos="0 0 -0.3">
          <joint name="knee" type="ball"/>
          <geom type="sphere" size="0.05"/>
        </body>
      </body>
    </body>
    <body name="arm" pos="2 0 1">
      <joint name="slider" type="slide" axis="1 0 0"/>
      <geom type="sphere" size="0.05"/>
    </body>
    <body name="target" pos="0 2 1" mocap="true">
      <geom type="sphere" size="0.05" contype="0" conaffinity="0"/>
    </body>
    <body name="post" pos="-2 0 1">
      <geom type="box" size="0.1 0.1 0.1"/>
    </body>
    <body name="stone" pos="0 -2 1">
      <freejoint/>
      <geom type="sphere" size="0.1"/>
    </body>
  </worldbody>
  <actuator>
    <motor name="hip_motor" joint="hip"/>
    <motor name="slider_motor" joint="slider"/>
  </actuator>
  <keyframe>
    <key name="crouch" time="0.5" qpos="0 0 2 1 0 0 0 0.3 1 0 0 0 0.7 0 -2 1 1 0 0 0"
         qvel="1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17" ctrl="0.5 -0.5"/>
    <key name="pose_only" qpos="0 0 3 1 0 0 0 0.1 1 0 0 0 0.2 0 -2 5 1 0 0 0"/>
  </keyframe>
</mujoco>
"""

NUM_WORLDS = 4


@pytest.fixture(scope="session")
def scene():
    return tarvensim.load_mjcf_str(ELEMENTS_XML)


@pytest.fixture(scope="session")
def other_scene():
    """A second load of the same text: another model."""
    return tarvensim.load_mjcf_str(ELEMENTS_XML)

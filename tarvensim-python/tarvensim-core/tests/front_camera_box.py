"""The smallest scene a render app draws: one box seen by a 64 × 64 camera."""

ONE_BOX = """
<mujoco>
  <worldbody>
    <camera name="front" pos="0 -3 1" xyaxes="1 0 0 0 0.3 1" resolution="64 64"/>
    <geom type="box" size="0.1 0.1 0.1"/>
  </worldbody>
</mujoco>
"""

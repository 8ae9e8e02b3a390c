"""Defaults, reprs and assignment errors of the tree, joint, geometry, site,
companion, force-model, tendon and option classes."""

import re

import numpy as np
import pytest

from tarvensim import vsd

ADDRESS = r"Py\(0x[0-9a-f]+\)"


@pytest.mark.parametrize(
    "make, pattern",
    [
        (vsd.CollisionMask, r"PyCollisionMask \{ collide_group: 1, collide_with: 1 \}"),
        (vsd.CompileOptions, r"PyCompileOptions \{ shape_fit: InertiaBox \}"),
        (vsd.JointTendonNode, r'PyJointTendonNode \{ joint_name: "", weight: 1\.0 \}'),
        (vsd.Impedance, r"PyImpedance \{ d0: 0\.9, dmax: 0\.95, width: 0\.001, middle: 0\.5, power: 2\.0 \}"),
        (vsd.SpringDamper,
         r"PySpringDamper \{ coeff: FrequencyDampingRatio\(FrequencyDampingRatio \{ w: 50\.0, z: 1\.0 \}\), "
         r"target_pos: 0\.0 \}"),
        (vsd.Keyframe, rf"PyKeyframe \{{ name: None, time: None, dof_pos: {ADDRESS}, dof_vel: {ADDRESS}, "
                       rf"ctrl: {ADDRESS} \}}"),
        (vsd.Site, rf"PySite \{{ name: None, position: {ADDRESS}, orientation: {ADDRESS}, shape: Sphere, group: 0, "
                   rf"material: None, rgba: Color\(\[0\.5, 0\.5, 0\.5, 1\.0\]\), size: {ADDRESS}, from_to: None \}}"),
        (vsd.PhysicsMaterial,
         r"PyPhysicsMaterial \{ contact_model: Impedance\(ImpedanceSpring \{ spring: StiffnessDamping \{ k: 2500\.0, "
         r"d: 100\.0 \}, impedance: Impedance \{ d0: 0\.9, dmax: 0\.95, width: 0\.001, middle: 0\.5, power: 2\.0 \} "
         rf"\}}\), force_mix: 1\.0, density: 1000\.0, friction: {ADDRESS}, condim: 3 \}}"),
        (vsd.SimulateOption, r"PySimulateOption \{ timestep: 0\.01, gravity: None, constraint_solver_iterations: 100, "
                             r"constraint_solver_tolerance: 0\.001, friction_model: 2, solver_type: PGS, "),
    ],
)
def test_default_reprs(make, pattern):
    assert re.match(pattern, repr(make()))


def test_float32_values_read_back_widened():
    geom = vsd.Geometry()
    geom.size = (0.1, 0.2, 0.3)
    assert list(geom.size) == [0.10000000149011612, 0.20000000298023224, 0.30000001192092896]
    assert vsd.Impedance().d0 == float(np.float32(0.9)) == 0.8999999761581421
    impedance = vsd.Impedance()
    impedance.power = 0.5  # stored as given: the range is checked when a world is built
    assert impedance.power == 0.5
    hard = vsd.ForceOverride.hard(0.5, 0.2)
    assert list(hard.value.items()) == [("bounciness", 0.5), ("erp", 0.20000000298023224)]


@pytest.mark.parametrize(
    "draft, attribute, value, error, message",
    [
        (vsd.Geometry, "size", [1, 2], ValueError, "$.size: Expected array of length 3, got 2"),
        (vsd.EqualityJoint, "polycoeff", [1, 2], ValueError, "$.polycoeff: Expected array of length 5, got 2"),
        (vsd.JointTendon, "joints", [vsd.JointTendonNode(), 3], TypeError,
         "$.joints[1]: TypeError: 'int' object cannot be converted to 'JointTendonNode'"),
    ],
)
def test_assignment_errors_name_their_path(draft, attribute, value, error, message):
    obj = draft()
    before = repr(getattr(obj, attribute))
    with pytest.raises(error) as raised:
        setattr(obj, attribute, value)
    assert str(raised.value) == message
    assert repr(getattr(obj, attribute)) == before

"""The sensors, actuators, keyframe and mesh assets of two fixture scenes, read by the
native reader into drafts, read back through the draft classes, and edited in Python
into exactly the records the reader makes of the same edits to the file."""

import json
import pathlib

import numpy as np
import pytest

from conftest import REPO_ROOT
from tarvensim import vsd
from vsd_support import probe  # noqa: F401

SENSORS = REPO_ROOT / "testdata" / "scenes" / "sensors_actuators.json"
MESHES = REPO_ROOT / "testdata" / "scenes" / "mesh_assets.json"


def f32(values):
    return np.asarray(values, dtype=np.float32).tolist()


def test_sensors_read_back(probe):
    sensors = probe.draft_world_from_json(SENSORS.read_text()).sensors
    (subtree,), (tip, hand), (elbow, wrist), (touch,), (contact,), (lidar,) = (
        sensors.subtree, sensors.frame, sensors.joint, sensors.touch, sensors.contact, sensors.lidar)
    assert (subtree.name, subtree.link, subtree.type_) == ("arm_com", "forearm", vsd.SubtreeSensorType.Com)
    assert tip.object_type == vsd.ObjectType.site("fingertip") and tip.ref_frame.variant == "world"
    assert tip.sensor_type == vsd.FrameSensorType.FramePos
    assert hand.ref_frame.value == vsd.ObjectType.link("base") and hand.sensor_type == vsd.FrameSensorType.FrameQuat
    assert [(s.name, s.joint, int(s.type_)) for s in (elbow, wrist)] == [("elbow_pos", "elbow", 0),
                                                                        ("wrist_vel", "wrist", 1)]
    assert (touch.name, touch.site) == ("tip_touch", "fingertip")
    assert (contact.match_.value, contact.max_num, contact.reduce) == (("finger", "table"), 4,
                                                                       vsd.ContactSensorReduce.MaxForce)
    report = contact.report
    assert [report.found, report.force, report.torque, report.dist, report.pos, report.normal, report.tangent] == [
        True, True, False, True, False, False, False]
    assert (lidar.name, lidar.site, lidar.cutoff, lidar.reportrate, lidar.hz) == ("scanner", "lidar_site", 10.0,
                                                                                   None, None)
    assert lidar.pattern == vsd.LidarPattern.grid(4, [-90, 90], [-10, 10], hscan=16)
    assert lidar.exclude == vsd.LidarExclude.ParentSubtree


def test_actuators_and_keyframe_read_back(probe):
    world = probe.draft_world_from_json(SENSORS.read_text())
    motor, servo, velocity, general = world.actuators
    assert [a.name for a in world.actuators] == ["elbow_motor", "wrist_servo", "elbow_velocity", "wrist_general"]
    assert motor.actuator_type == vsd.ActuatorType.motor() and motor.target == vsd.ActuatorTarget.joint("elbow")
    assert (motor.ctrlrange.lower, motor.ctrlrange.upper, motor.forcerange) == (-1.0, 1.0, None)
    assert motor.gear == [50.0, 0.0, 0.0, 0.0, 0.0, 0.0]
    position = servo.actuator_type.value
    assert (position.kp, position.damping_value, position.damping_type, position.timeconst) == (
        100.0, 1.0, vsd.DampingType.Dampratio, 0.0)
    assert servo.target == vsd.ActuatorTarget.joint("wrist") and servo.target != "wrist"
    assert velocity.actuator_type == vsd.ActuatorType.velocity(5)
    param = general.actuator_type.value
    assert (param.dyntype, param.actearly, param.gain, param.bias, param.actrange) == (
        vsd.DynType.Filter, False, vsd.GainType.Fixed, vsd.BiasType.Affine, None)
    assert (param.dynprm.tolist(), param.gainprm.tolist(), param.biasprm.tolist()) == (f32([0.1]), [10.0],
                                                                                     [0.0, -10.0, -1.0])
    assert (general.ctrlrange, general.forcerange.lower, general.forcerange.upper) == (None, -5.0, 5.0)
    (home,) = world.keyframes
    assert (home.name, home.dof_pos.tolist(), home.ctrl.tolist()) == ("home", [0.0, 0.0], [0.0] * 4)


def test_edited_sensors_and_actuators_convert_to_the_edited_record(probe):
    text = SENSORS.read_text()
    world = probe.draft_world_from_json(text)
    touch = vsd.TouchSensor()
    touch.name, touch.site = "base_touch", "lidar_site"
    world.sensors.touch.append(touch)
    world.actuators[0].gear[0] = 25
    world.actuators[2].actuator_type = vsd.ActuatorType.velocity(7)
    doc = json.loads(text)
    doc["sensors"]["touch"].append({"name": "base_touch", "site": "lidar_site"})
    doc["actuators"][0]["gear"][0] = 25
    doc["actuators"][2]["actuator_type"] = {"Velocity": 7}
    assert probe.native_debug(world) == probe.json_debug(json.dumps(doc))
    assert probe.native_debug(probe.draft_world_from_json(text)) == probe.json_debug(text)


def test_mesh_assets_read_back(probe):
    world = probe.draft_world_from_json(MESHES.read_text())
    meshes = world.assets.meshes
    assert sorted(meshes) == ["bowl", "robot_arm", "tetra"]
    arm, bowl, tetra = meshes["robot_arm"], meshes["bowl"], meshes["tetra"]
    assert arm.source.value == {"path": pathlib.Path("meshes/robot.glb"), "using_meshes": {"arm_link"}}
    assert arm.transform.position is None and arm.transform.scale.tolist() == f32([0.001] * 3)
    # The reader keeps the rotation as written.
    assert arm.transform.rotation.tolist() == f32([0, 0, 0.70710677, 0.70710677])
    assert arm.collision_cooking == vsd.MeshCollisionCookPolicy.ConvexDecomposition
    assert bowl.source.value["using_meshes"] == set() and bowl.collision_cooking == vsd.MeshCollisionCookPolicy.Sdf
    assert (bowl.transform.position, bowl.transform.rotation, bowl.transform.scale) == (None, None, None)
    data = tetra.source.value["data"]
    assert (data.name, data.vertex_count, data.triangle_count, data.texcoord, data.tangents) == ("tetra", 4, 4,
                                                                                                  None, None)
    assert data.vertices.tolist() == [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]]
    assert data.triangles.dtype == np.uint32 and data.triangles.tolist()[0] == [0, 2, 1]
    assert data.normal.tolist()[0] == f32([-0.57735026] * 3)
    assert tetra.transform.position.tolist() == [0.25, 0.25, 0.25]
    assert tetra.collision_cooking == vsd.MeshCollisionCookPolicy.Default


def test_edited_mesh_converts_to_the_edited_record(probe):
    text = MESHES.read_text()
    world = probe.draft_world_from_json(text)
    tetra = world.assets.meshes["tetra"]
    data = tetra.source.value["data"]
    data.vertices[3] = [0, 0, 2]
    tetra.source = vsd.MeshSource.buffer(data)
    doc = json.loads(text)
    doc["assets"]["meshes"]["tetra"]["source"]["Buffer"]["data"]["vertices"][3] = [0, 0, 2]
    # Conversion normalises the mesh rotation; the reader keeps it as written.
    normalised = probe.round_trip(world).assets.meshes["robot_arm"].transform.rotation
    assert float(np.linalg.norm(normalised.astype(np.float64))) == pytest.approx(1.0, abs=1e-7)
    doc["assets"]["meshes"]["robot_arm"]["transform"]["rotation"] = normalised.tolist()
    assert probe.native_debug(world) == probe.json_debug(json.dumps(doc))

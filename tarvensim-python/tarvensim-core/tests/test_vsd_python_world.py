"""Worlds built only with the draft classes: the sensor arm of a fixture scene, equal to
the file and stepping like the model loaded from it, and a mesh body with a material
that falls onto a ground plane and comes to rest."""

import numpy as np

import tarvensim
from conftest import REPO_ROOT
from tarvensim import vsd
from vsd_support import probe  # noqa: F401

SENSORS = REPO_ROOT / "testdata" / "scenes" / "sensors_actuators.json"
SENSOR_NAMES = ["arm_com", "tip_pos", "hand_in_base", "elbow_pos", "wrist_vel", "tip_touch", "finger_table", "scanner"]


def geometry(name, shape, size, position=None):
    geom = vsd.Geometry()
    geom.name, geom.shape, geom.size = name, shape, size
    if position is not None:
        geom.position = position
    return geom


def site(name, position, shape, group, rgba, size):
    s = vsd.Site()
    s.name, s.position, s.orientation, s.shape = name, position, [0, 0, 0, 1], shape
    s.group, s.material, s.rgba, s.size, s.from_to = group, None, rgba, size, None
    return s


def link(name, translation=None, joints=(), geoms=(), sites=(), children=()):
    part = vsd.Link()
    part.name = name
    if translation is not None:
        part.local_translation = translation
    part.joints, part.geoms, part.sites, part.children = list(joints), list(geoms), list(sites), list(children)
    return part


def joint(name, axis, limit=None):
    j = vsd.Joint()
    j.name, j.axis = name, axis
    if limit is not None:
        j.pos_limit = vsd.Range(*limit)
    return j


def actuator(name, actuator_type, target, gear, ctrlrange=None, forcerange=None):
    a = vsd.Actuator()
    a.name, a.actuator_type, a.target, a.gear = name, actuator_type, vsd.ActuatorTarget.joint(target), gear
    a.ctrlrange = None if ctrlrange is None else vsd.Range(*ctrlrange)
    a.forcerange = None if forcerange is None else vsd.Range(*forcerange)
    return a


def named(cls, name, **fields):
    item = cls()
    item.name = name
    for key, value in fields.items():
        setattr(item, key, value)
    return item


def sensor_arm():
    world = vsd.World()
    world.name, world.source_path = "sensor_arm", str(SENSORS)

    hand = link("hand", [0, 0, 0.4], joints=[joint("wrist", [0, 0, 1])],
                geoms=[geometry("finger", vsd.ShapeType.Box, [0.02, 0.02, 0.05])],
                sites=[site("fingertip", [0, 0, 0.05], vsd.SiteShape.Sphere, 0, [0.5, 0.5, 0.5, 1], [0.01, 0, 0])])
    forearm = link("forearm", [0, 0, 0.1], joints=[joint("elbow", [0, 1, 0], (-1.5, 1.5))],
                   geoms=[geometry("forearm_geom", vsd.ShapeType.Capsule, [0.03, 0.2, 0], [0, 0, 0.2])],
                   children=[hand])
    base = link("base", geoms=[geometry("base_geom", vsd.ShapeType.Cylinder, [0.1, 0.05, 0])],
                sites=[site("lidar_site", [0, 0, 0.1], vsd.SiteShape.Box, 1, [0, 1, 0, 1], [0.01, 0.01, 0.01])],
                children=[forearm])
    body = vsd.Body()
    body.link = base
    world.hierarchy.bodies = [body]
    world.hierarchy.geoms = [geometry("table", vsd.ShapeType.Box, [1, 1, 0.02], [0.5, 0, -0.02])]

    servo = vsd.PositionParam()
    servo.kp, servo.damping_value, servo.damping_type, servo.timeconst = 100, 1, vsd.DampingType.Dampratio, 0
    general = vsd.GeneralParam()
    general.dyntype, general.actearly, general.gain, general.bias = (vsd.DynType.Filter, False, vsd.GainType.Fixed,
                                                                     vsd.BiasType.Affine)
    general.dynprm, general.gainprm, general.biasprm, general.actrange = [0.1], [10], [0, -10, -1], None
    unit_gear = [1, 0, 0, 0, 0, 0]
    world.actuators = [
        actuator("elbow_motor", vsd.ActuatorType.motor(), "elbow", [50, 0, 0, 0, 0, 0], ctrlrange=(-1, 1)),
        actuator("wrist_servo", vsd.ActuatorType.position(servo), "wrist", unit_gear),
        actuator("elbow_velocity", vsd.ActuatorType.velocity(5), "elbow", unit_gear),
        actuator("wrist_general", vsd.ActuatorType.general(general), "wrist", unit_gear, forcerange=(-5, 5)),
    ]

    sensors = world.sensors
    sensors.subtree = [named(vsd.SubtreeSensor, "arm_com", link="forearm", type_=vsd.SubtreeSensorType.Com)]
    sensors.frame = [
        named(vsd.FrameSensor, "tip_pos", object_type=vsd.ObjectType.site("fingertip"),
              ref_frame=vsd.FrameSensorRef.world(), sensor_type=vsd.FrameSensorType.FramePos),
        named(vsd.FrameSensor, "hand_in_base", object_type=vsd.ObjectType.link("hand"),
              ref_frame=vsd.FrameSensorRef.object(vsd.ObjectType.link("base")),
              sensor_type=vsd.FrameSensorType.FrameQuat),
    ]
    sensors.joint = [named(vsd.JointSensor, "elbow_pos", joint="elbow", type_=vsd.JointSensorType.JointPos),
                     named(vsd.JointSensor, "wrist_vel", joint="wrist", type_=vsd.JointSensorType.JointVel)]
    sensors.touch = [named(vsd.TouchSensor, "tip_touch", site="fingertip")]
    contact = named(vsd.ContactSensor, "finger_table", match_=vsd.ContactMatch.geom_pair("finger", "table"),
                    max_num=4, reduce=vsd.ContactSensorReduce.MaxForce)
    report = contact.report
    report.found, report.force, report.torque, report.dist = True, True, False, True
    report.pos, report.normal, report.tangent = False, False, False
    sensors.contact = [contact]
    sensors.lidar = [named(vsd.LidarSensor, "scanner", site="lidar_site", cutoff=10,
                           pattern=vsd.LidarPattern.grid(4, [-90, 90], [-10, 10], hscan=16),
                           exclude=vsd.LidarExclude.ParentSubtree)]

    home = named(vsd.Keyframe, "home")
    home.dof_pos, home.ctrl = [0, 0], [0, 0, 0, 0]
    world.keyframes = [home]
    return world


def test_the_built_sensor_arm_is_the_fixture(probe):
    loaded = vsd.from_str(SENSORS.read_text(), "vsd", str(SENSORS))
    assert probe.native_debug(sensor_arm()) == probe.native_debug(loaded)


def test_the_built_sensor_arm_steps_like_the_loaded_model():
    built = vsd.build(sensor_arm())
    loaded = tarvensim._load_model_from_mjcf_urdf_file(str(SENSORS))
    worlds = [tarvensim.SceneData(model) for model in (built, loaded)]
    # The elbow swings into its limit; the light wrist turns a little (stiffer wrist
    # controls make it blow up at this time step).
    controls = np.array([0.2, 0.01, -0.1, 0.01], dtype=np.float32)
    for data in worlds:
        data.actuator_ctrls = controls
    for _ in range(200):
        for model, data in zip((built, loaded), worlds):
            model.step(data)
        np.testing.assert_array_equal(worlds[0].dof_pos, worlds[1].dof_pos)
        np.testing.assert_array_equal(built.get_sensor_values(SENSOR_NAMES, worlds[0]),
                                      loaded.get_sensor_values(SENSOR_NAMES, worlds[1]))
    assert np.all(np.isfinite(worlds[0].dof_pos)) and worlds[0].dof_pos[0] > 1.5 and worlds[0].dof_pos[1] != 0


TETRAHEDRON = np.array([[0, 0, 0], [0.2, 0, 0], [0, 0.2, 0], [0, 0, 0.2]], dtype=np.float32)


def falling_tetrahedron():
    world = vsd.World()
    mesh = vsd.MeshData()
    mesh.vertices = TETRAHEDRON
    mesh.triangles = np.array([[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]], dtype=np.uint32)
    asset = vsd.MeshAsset()
    asset.source = vsd.MeshSource.buffer(mesh)
    world.assets.meshes = {"tetra": asset}
    material = vsd.Material()
    material.name = "stone"
    world.assets.materials = {"stone": material}

    geom = geometry("tetra_geom", vsd.ShapeType.Mesh, [0, 0, 0])
    geom.mesh = "tetra"
    geom.visual.material = "stone"
    body = vsd.Body()
    body.free = vsd.FreeJoint()
    body.link.name = "tetra_link"
    body.link.local_translation = [0, 0, 0.5]
    body.link.geoms = [geom]
    world.hierarchy.bodies = [body]
    world.add_ground_plane(0.0)
    return world


def test_a_mesh_body_falls_and_rests_on_the_ground_plane():
    world = falling_tetrahedron()
    assert [g.name for g in world.hierarchy.geoms] == ["ground_0"]
    model = vsd.build(world)
    data = tarvensim.SceneData(model)
    steps = round(2.0 / model.options.timestep)
    model.step_n(data, steps)
    index = model.get_link_index("tetra_link")
    assert np.linalg.norm(model.get_link_linear_velocities(data)[index]) < 1e-3
    pose = model.get_link_poses(data)[index]
    position, rotation = pose[:3], pose[3:]
    lowest = min((position + rotate(rotation, vertex))[2] for vertex in TETRAHEDRON)
    assert abs(lowest) < 5e-3


def rotate(q, v):
    """v rotated by the unit quaternion q = [x, y, z, w]."""
    u, w = np.asarray(q[:3], dtype=np.float64), float(q[3])
    v = np.asarray(v, dtype=np.float64)
    return v + 2 * np.cross(u, np.cross(u, v) + w * v)

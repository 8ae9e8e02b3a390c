"""Defaults, reprs, read-backs and assignment errors of the sensor, actuator, asset,
mesh, Gaussian-splat, material and texture classes, and the values their wrappers
hold."""

import pathlib
import re

import numpy as np
import pytest

from tarvensim import vsd

ADDRESS = r"Py\(0x[0-9a-f]+\)"
ZEROS10 = ", ".join(["0.0"] * 10)
ONE_ZEROS9 = ", ".join(["1.0"] + ["0.0"] * 9)


@pytest.mark.parametrize(
    "make, pattern",
    [
        (vsd.SensorSet, rf"PySensorSet \{{ subtree: {ADDRESS}, frame: {ADDRESS}, joint: {ADDRESS}, "
                        rf"touch: {ADDRESS}, contact: {ADDRESS}, lidar: {ADDRESS} \}}"),
        (vsd.FrameSensor, r'PyFrameSensor \{ name: None, object_type: LinkInertia\(""\), ref_frame: Local, '
                          r"sensor_type: FramePos \}"),
        (vsd.JointSensor, r'PyJointSensor \{ name: None, joint: "", type_: JointPos \}'),
        (vsd.SubtreeSensor, r'PySubtreeSensor \{ name: None, link: "", type_: Com \}'),
        (vsd.TouchSensor, r'PyTouchSensor \{ name: None, site: "" \}'),
        (vsd.ContactSensor, rf'PyContactSensor \{{ name: None, match_: GeomPair\("", ""\), max_num: 1, '
                            rf"report: {ADDRESS}, reduce: None_ \}}"),
        (vsd.ContactSensorReport, r"PyContactSensorReport \{ found: true, force: false, torque: false, dist: false, "
                                  r"pos: false, normal: false, tangent: false \}"),
        (vsd.LidarSensor, r'PyLidarSensor \{ name: None, site: "", cutoff: 100\.0, pattern: Grid \{ hscan: '
                          r"Some\(1\), vscan: 1, hrange: \[0\.0, 0\.0\], vrange: \[0\.0, 0\.0\] \}, exclude: "
                          r"ParentBody, reportrate: None, hz: None \}"),
        (vsd.LidarReturns, r"PyLidarReturns \{ distance: true, point: false, normal: false \}"),
        (vsd.Actuator, rf'PyActuator \{{ name: None, actuator_type: Motor, target: Joint\(""\), ctrlrange: None, '
                       rf"forcerange: None, gear: {ADDRESS} \}}"),
        (vsd.GeneralParam, rf"PyGeneralParam \{{ dyntype: None_, actearly: false, gain: Fixed, bias: None_, "
                           rf"dynprm: {ADDRESS}, gainprm: {ADDRESS}, biasprm: {ADDRESS}, actrange: None \}}"),
        (vsd.PositionParam, r"PyPositionParam \{ kp: 0\.0, damping_value: 0\.0, damping_type: Kv, timeconst: 0\.0 \}"),
        (vsd.AssetSpecs, rf"PyAssetSpecs \{{ meshes: {ADDRESS}, materials: {ADDRESS}, textures: {ADDRESS}, "
                         rf"skybox: None, hfields: {ADDRESS}, gaussian_clouds: {ADDRESS} \}}"),
        (vsd.HFieldSource, rf"PyHFieldSource \{{ ncol: 0, nrow: 0, size: {ADDRESS}, height_scale: 1\.0, "
                           r'source_type: Buffer \{ hfield: \[\], name: "" \} \}'),
        (vsd.MeshData, rf'PyMeshData \{{ vertices: {ADDRESS}, triangles: None, texcoord: None, normal: None, '
                       r'tangents: None, name: "" \}'),
        (vsd.MeshTransform, r"PyMeshTransform \{ position: None, rotation: None, scale: None \}"),
        (vsd.GaussianSplat, rf'PyGaussianSplat \{{ name: None, asset: "", position: {ADDRESS}, '
                            rf"orientation: {ADDRESS}, scale: {ADDRESS}, opacity: 1\.0, splat_scale: 1\.0, "
                            r"group: 0 \}"),
        (vsd.GaussianCloudSource, r'PyGaussianCloudSource \{ path: "", content_type: None \}'),
        (vsd.GaussianCloudSpec, rf"PyGaussianCloudSpec \{{ source: {ADDRESS} \}}"),
        (vsd.Material, rf'PyMaterial \{{ name: "", color: Color\(\[0\.5, 0\.5, 0\.5, 1\.0\]\), emissive: '
                       r"Color\(\[0\.0, 0\.0, 0\.0, 0\.0\]\), emissive_intensity: 1000\.0, specular_color: "
                       rf"Color\(\[1\.0, 1\.0, 1\.0, 1\.0\]\), texture_name: None, tex_repeat: {ADDRESS}, "
                       rf"tex_translation: {ADDRESS}, tex_uniform: false, tex_origin: TopLeft, reflectance: 0\.0, "
                       r"ior: 1\.0, transmisive: 0\.0, metallic: 0\.5, roughness: 0\.5, flip_tangent_u: false, "
                       rf"flip_tangent_v: false, layers: {ADDRESS}, alpha_mode: Opaque, detail_repeat: {ADDRESS}, "
                       r"detail_strength: 1\.0, both_side: false, depth_bias: 0, cast_shadow: true \}"),
        (vsd.BuildinAttr, rf"PyBuildinAttr \{{ rgb1: {ADDRESS}, rgb2: {ADDRESS}, width: 0\.0, height: 0\.0, "
                          rf"mark: None_, markrgb: {ADDRESS} \}}"),
        (vsd.DynamicTextureDesc, r"PyDynamicTextureDesc \{ width: 0, height: 0, channels: 3, per_instance: false \}"),
        (vsd.Layer, r"PyLayer \{ texture_name: None, role: Rgb \}"),
        (vsd.Texture, r"PyTexture \{ name: None, source: Flat\(BuildinAttr \{ rgb1: \[0\.0, 0\.0, 0\.0\], rgb2: "
                      r"\[0\.0, 0\.0, 0\.0\], width: 0\.0, height: 0\.0, mark: None_, markrgb: \[0\.0, 0\.0, "
                      r"0\.0\] \}\), type_: D2, color_space: Srgb, gen_mipmaps: false, compress: false, "
                      r"grid_size: None, grid_layout: None \}"),
    ],
    ids=lambda value: getattr(value, "__name__", None),
)
def test_default_reprs(make, pattern):
    assert re.fullmatch(pattern, repr(make())), repr(make())


def test_default_values_read_back():
    actuator, general, mesh, material = vsd.Actuator(), vsd.GeneralParam(), vsd.MeshData(), vsd.Material()
    assert actuator.gear == [1.0, 0.0, 0.0, 0.0, 0.0, 0.0] and actuator.gear is actuator.gear
    assert (actuator.actuator_type.variant, actuator.actuator_type.value) == ("motor", None)
    assert (actuator.target.variant, actuator.target.value) == ("joint", "")
    assert general.gainprm.dtype == np.float32 and list(general.dynprm) == [1.0] + [0.0] * 9
    assert list(general.biasprm) == [0.0] * 10
    assert mesh.vertices.shape == (0, 3) and mesh.vertices.dtype == np.float32 and mesh.name == ""
    assert (material.tex_repeat, material.tex_translation, material.detail_repeat) == ([1.0, 1.0], [0.0, 0.0],
                                                                                       [1.0, 1.0])
    assert material.color == [0.5, 0.5, 0.5, 1.0] and material.tex_origin == vsd.TexcoordOrigin.TopLeft
    assert (material.alpha_mode.variant, material.alpha_mode.value, material.layers) == ("opaque", None, [])
    lidar = vsd.LidarSensor()
    assert lidar.pattern.value == {"hscan": 1, "vscan": 1, "hrange": [0.0, 0.0], "vrange": [0.0, 0.0]}
    assert lidar.exclude == vsd.LidarExclude.ParentBody
    sensor = vsd.ContactSensor()
    assert sensor.report.found and sensor.report is sensor.report and sensor.reduce == vsd.ContactSensorReduce.None_
    assert isinstance(vsd.GaussianCloudSource().path, pathlib.PurePath)
    assert vsd.GaussianCloudSource().path is not vsd.GaussianCloudSource().path
    hfield = vsd.HFieldSource()
    assert hfield.size == [1.0, 1.0] and hfield.source_type.variant == "buffer"
    buffer = hfield.source_type.value
    assert buffer["name"] == "" and buffer["hfield"].dtype == np.float32 and buffer["hfield"].shape == (0,)
    texture = vsd.Texture()
    assert (texture.source.variant, texture.type_, texture.color_space) == ("flat", 0, vsd.ColorSpace.Srgb)
    assert texture.source is not texture.source


def test_float32_values_read_back_widened():
    lidar, param = vsd.LidarSensor(), vsd.PositionParam()
    lidar.cutoff, lidar.hz, param.kp = 0.1, 10, 0.1
    assert lidar.cutoff == param.kp == float(np.float32(0.1)) and lidar.hz == 10.0
    param.damping_value = 1e-5
    assert "damping_value: 1e-5" in repr(param)


@pytest.mark.parametrize(
    "draft, attribute, value, error, message",
    [
        (vsd.Actuator, "gear", (1, 0, 0, 0, 0), ValueError, "$.gear: Expected array of length 6, got 5"),
        (vsd.Actuator, "gear", [1, 0, "x", 0, 0, 0], TypeError, "$.gear[2]: TypeError: "),
        (vsd.Actuator, "target", "hinge", TypeError,
         "$.target: TypeError: 'str' object cannot be converted to 'ActuatorTarget'"),
        (vsd.GeneralParam, "dyntype", 2, TypeError,
         "$.dyntype: TypeError: 'int' object cannot be converted to 'DynType'"),
        (vsd.GeneralParam, "actearly", 1, TypeError, "$.actearly: TypeError: "),
        (vsd.GeneralParam, "gainprm", np.zeros((2, 2)), TypeError, "$.gainprm: TypeError: "),
        (vsd.ContactSensor, "max_num", -1, TypeError, "$.max_num: OverflowError: value must be >= 0, got -1"),
        (vsd.ContactSensor, "reduce", 2, TypeError,
         "$.reduce: TypeError: 'int' object cannot be converted to 'ContactSensorReduce'"),
        (vsd.LidarSensor, "site", None, TypeError, "$.site: TypeError: "),
        (vsd.FrameSensor, "sensor_type", 5, TypeError,
         "$.sensor_type: TypeError: 'int' object cannot be converted to 'FrameSensorType'"),
        (vsd.SensorSet, "frame", [vsd.FrameSensor(), 5], TypeError,
         "$.frame[1]: TypeError: 'int' object cannot be converted to 'FrameSensor'"),
        (vsd.SensorSet, "touch", 5, TypeError, "$.touch: TypeError: "),
        (vsd.SensorSet, "subtree", "ab", TypeError, "$.subtree[0]: TypeError: "),
        (vsd.MeshData, "vertices", [[0, 0], [1, 1]], TypeError,
         "$.vertices: ValueError: Expected (M, 3) array, got shape [2, 2]"),
        (vsd.MeshData, "vertices", None, TypeError, "$.vertices: "),
        (vsd.MeshTransform, "position", [1, 2], TypeError, "$.position: ValueError: Expected 3 elements, got 2"),
        (vsd.MeshAsset, "collision_cooking", 2, TypeError, "$.collision_cooking: TypeError: "),
        (vsd.AssetSpecs, "meshes", {"m": 5}, TypeError,
         "$.meshes['m']: TypeError: 'int' object cannot be converted to 'MeshAsset'"),
        (vsd.AssetSpecs, "meshes", {1: vsd.MeshAsset()}, TypeError, "$.meshes[1].<key>: TypeError: "),
        (vsd.AssetSpecs, "meshes", [], TypeError, "$.meshes: expected dict, got list"),
        (vsd.AssetSpecs, "skybox", 3, TypeError, "$.skybox: TypeError: "),
        (vsd.HFieldSource, "size", [1, 2, 3], ValueError, "$.size: Expected array of length 2, got 3"),
        (vsd.HFieldSource, "ncol", -1, TypeError, "$.ncol: OverflowError: value must be >= 0, got -1"),
        (vsd.HFieldSource, "source_type", "Path", TypeError, "$.source_type: TypeError: "),
        (vsd.GaussianSplat, "orientation", [0, 0, 1], TypeError,
         "$.orientation: ValueError: quaternion (x, y, z, w) requires exactly 4 elements, got 3"),
        (vsd.GaussianSplat, "group", 300, TypeError, "$.group: OverflowError: "),
        (vsd.GaussianCloudSpec, "source", 1, TypeError,
         "$.source: TypeError: 'int' object cannot be converted to 'GaussianCloudSource'"),
        (vsd.Material, "tex_repeat", ("a", 1), TypeError, "$.tex_repeat[0]: TypeError: "),
        (vsd.Material, "tex_repeat", (1, 2, 3), ValueError, "$.tex_repeat: Expected array of length 2, got 3"),
        (vsd.Material, "tex_origin", 1, TypeError,
         "$.tex_origin: TypeError: 'int' object cannot be converted to 'TexcoordOrigin'"),
        (vsd.Material, "depth_bias", 4294967296, TypeError, "$.depth_bias: OverflowError: "),
        (vsd.Material, "both_side", 1, TypeError, "$.both_side: TypeError: "),
        (vsd.Material, "layers", ["x"], TypeError, "$.layers[0]: TypeError: "),
        (vsd.BuildinAttr, "rgb1", [1, 2], ValueError, "$.rgb1: Expected array of length 3, got 2"),
        (vsd.BuildinAttr, "rgb1", [1, "x", 2], TypeError, "$.rgb1[1]: TypeError: "),
        (vsd.BuildinAttr, "mark", 1, TypeError, "$.mark: TypeError: 'int' object cannot be converted to 'Mark'"),
        (vsd.DynamicTextureDesc, "channels", 256, TypeError, "$.channels: OverflowError: "),
        (vsd.DynamicTextureDesc, "channels", 3.0, TypeError, "$.channels: TypeError: "),
        (vsd.DynamicTextureDesc, "per_instance", 1, TypeError, "$.per_instance: TypeError: "),
        (vsd.Layer, "role", 1, TypeError, "$.role: TypeError: 'int' object cannot be converted to 'MaterialRole'"),
        (vsd.Texture, "grid_size", [1, 2, 3], ValueError, "$.grid_size: Expected array of length 2, got 3"),
        (vsd.Texture, "grid_size", (-1, 2), TypeError,
         "$.grid_size[0]: OverflowError: value must be >= 0, got -1"),
        (vsd.Texture, "type_", "Skybox", TypeError,
         "$.type_: TypeError: 'str' object cannot be converted to 'TextureType'"),
    ],
)
def test_assignment_errors_name_their_path(draft, attribute, value, error, message):
    obj = draft()
    before = repr(getattr(obj, attribute))
    with pytest.raises(error) as raised:
        setattr(obj, attribute, value)
    assert str(raised.value).startswith(message)
    if not message.endswith(": "):
        assert str(raised.value) == message
    assert repr(getattr(obj, attribute)) == before


@pytest.mark.parametrize(
    "draft, attribute, value, stored",
    [
        (vsd.Actuator, "gear", np.arange(6), [0.0, 1.0, 2.0, 3.0, 4.0, 5.0]),
        (vsd.GeneralParam, "gainprm", [5, 0, 0], [5.0, 0.0, 0.0]),
        (vsd.GeneralParam, "gainprm", [], []),
        (vsd.ContactSensor, "max_num", True, 1),
        (vsd.LidarSensor, "cutoff", -5, -5.0),
        (vsd.MeshData, "triangles", [[0, 1, 2]], [[0, 1, 2]]),
        (vsd.MeshTransform, "position", [[1, 2, 3]], [1.0, 2.0, 3.0]),
        (vsd.MeshTransform, "rotation", [0, 0, 0, 2], [0.0, 0.0, 0.0, 2.0]),
        (vsd.Link, "local_rotation", [[0, 0], [0, 2]], [0.0, 0.0, 0.0, 2.0]),
        (vsd.HFieldSource, "size", (2, 3), [2.0, 3.0]),
        (vsd.GaussianSplat, "group", 9, 9),
        (vsd.Material, "metallic", -3, -3.0),
        (vsd.Material, "depth_bias", 4294967295, 4294967295),
        (vsd.BuildinAttr, "rgb1", (1, 0.5, 0), [1.0, 0.5, 0.0]),
        (vsd.DynamicTextureDesc, "channels", 255, 255),
        (vsd.DynamicTextureDesc, "per_instance", np.bool_(True), True),
        (vsd.Texture, "grid_layout", [], []),
    ],
)
def test_accepted_assignments(draft, attribute, value, stored):
    obj = draft()
    setattr(obj, attribute, value)
    read = getattr(obj, attribute)
    assert (read.tolist() if isinstance(read, np.ndarray) else read) == stored


def test_mesh_arrays_are_converted_copies():
    mesh = vsd.MeshData()
    mesh.vertices = [[0, 0, 0], [1, 0, 0], [0, 1, 0]]
    mesh.texcoord = np.zeros((3, 2), dtype=np.float64)
    mesh.triangles = [[0, 1, 2]]
    assert (mesh.vertices.dtype, mesh.vertices.shape, mesh.texcoord.dtype, mesh.triangles.dtype) == (
        np.float32, (3, 3), np.float32, np.uint32)
    mesh.normal = None
    assert mesh.normal is None


@pytest.mark.parametrize(
    "make, error, message",
    [
        (lambda: vsd.HFieldSourceType.buffer([[0.0, 1.0]], "h"), TypeError,
         "hfield: expected a one-dimensional array, got an array of shape (1, 2)"),
        (lambda: vsd.MeshSource.path("a.obj", ["x"]), TypeError, "using_meshes: expected set, got list"),
        (lambda: vsd.MeshSource.path("a.obj", frozenset({"x"})), TypeError,
         "using_meshes: expected set, got frozenset"),
        (lambda: vsd.MeshSource.path(3), TypeError, "path: expected str or os.PathLike, got int"),
        (lambda: vsd.MeshSource.path("a\0.obj"), ValueError, "embedded null byte"),
        (lambda: vsd.ActuatorType.velocity("fast"), TypeError, "argument 'value': "),
        (lambda: vsd.ActuatorType.general(vsd.PositionParam()), TypeError, "argument 'value': "),
        (lambda: vsd.ActuatorTarget.joint(None), TypeError, "value: expected str, got NoneType"),
        (lambda: vsd.FrameSensorRef.object("geom"), TypeError, "argument 'value': "),
        (lambda: vsd.LidarPattern.grid(4, "ab", [0, 1]), TypeError, "hrange: expected a sequence, got str"),
        (lambda: vsd.LidarPattern.grid(4, [0, 1, 2], [0, 1]), ValueError, "Expected array of length 2, got 3"),
        (lambda: vsd.LidarPattern.grid(-4, [0, 1], [0, 1]), OverflowError, "vscan must be >= 0, got -4"),
        (lambda: vsd.TextureSource.dynamic(1), TypeError,
         "argument 'value': 'int' object cannot be converted to 'DynamicTextureDesc'"),
        (lambda: vsd.AlphaMode.mask("x"), TypeError, "argument 'value': "),
    ],
)
def test_wrapper_constructor_refusals(make, error, message):
    with pytest.raises(error) as raised:
        make()
    assert str(raised.value).startswith(message)


def test_wrapper_values():
    assert vsd.HFieldSourceType.buffer([0, 1], "h").value["hfield"].tolist() == [0.0, 1.0]
    path = vsd.HFieldSourceType.path("terrain.png").value
    assert path == {"path": pathlib.Path("terrain.png"), "content_type": None}
    source = vsd.MeshSource.path("a.obj")
    assert (source.variant, source.value) == ("path", {"path": pathlib.Path("a.obj"), "using_meshes": set()})
    assert vsd.MeshSource.path(pathlib.Path("a.obj"), {"x"}).value["using_meshes"] == {"x"}
    mesh = vsd.MeshData()
    mesh.vertices = [[0, 0, 0]]
    mesh.vertices[0, 0] = 5.0
    buffered = vsd.MeshSource.buffer(mesh)
    assert buffered.variant == "buffer" and buffered.value["data"].vertices.tolist() == [[5.0, 0.0, 0.0]]
    general = vsd.ActuatorType.general(vsd.GeneralParam())
    assert repr(general) == (f"General(GeneralParam {{ dyntype: None_, actearly: false, gain: Fixed, bias: None_, "
                             f"dynprm: [{ONE_ZEROS9}], gainprm: [{ONE_ZEROS9}], biasprm: [{ZEROS10}], "
                             f"actrange: None }})")
    general.value.gainprm[0] = 7
    assert general == vsd.ActuatorType.general(vsd.GeneralParam())
    velocity = vsd.ActuatorType.velocity(value=2.5)
    assert (repr(velocity), velocity.value, velocity.variant) == ("Velocity(2.5)", 2.5, "velocity")
    geom = vsd.ObjectType.geom("g")
    ref = vsd.FrameSensorRef.object(geom)
    assert (ref.variant, ref.value.variant, ref.value.value, repr(ref)) == ("object", "geom", "g", 'Object(Geom("g"))')
    match = vsd.ContactMatch.geom_pair("finger", "box")
    assert (match.variant, match.value, repr(match)) == ("geom_pair", ("finger", "box"), 'GeomPair("finger", "box")')
    rings = vsd.LidarPattern.rings([-15, 15], [0, 360])
    elevations = rings.value["elevations"]
    assert elevations.dtype == np.float32 and elevations.tolist() == [-15.0, 15.0]
    elevations[0] = 0
    assert rings.value["elevations"].tolist() == [-15.0, 15.0]
    assert vsd.LidarPattern.explicit([]).value == {"beams": []}
    assert vsd.TextureSource.file("a//b/").value == pathlib.Path("a/b") and repr(
        vsd.TextureSource.file("a//b/")) == 'File("a//b/")'
    dynamic = vsd.TextureSource.dynamic(vsd.DynamicTextureDesc())
    dynamic.value.width = 9
    assert dynamic.value.width == 0


def test_shared_and_copied_children():
    sensor = vsd.ContactSensor()
    sensor.report.force = True
    report = vsd.ContactSensorReport()
    sensor.report = report
    report.torque = True
    assert not sensor.report.torque and sensor.report is not report
    actuator = vsd.Actuator()
    bound = vsd.Range(-1, 1)
    actuator.ctrlrange = bound
    bound.lower = -5
    assert actuator.ctrlrange.lower == -1.0
    actuator.ctrlrange.lower = -2
    assert actuator.ctrlrange.lower == -2.0
    spec = vsd.GaussianCloudSpec()
    source = vsd.GaussianCloudSource()
    spec.source = source
    source.path = "cloud.ply"
    assert spec.source.path == pathlib.Path("")
    spec.source.path = "cloud.ply"
    assert spec.source.path == pathlib.Path("cloud.ply")
    asset = vsd.MeshAsset()
    assert asset.transform is asset.transform and asset.source is not asset.source
    material = vsd.Material()
    layer = vsd.Layer()
    material.layers = [layer]
    layer.role = vsd.MaterialRole.Orm
    assert material.layers[0].role == vsd.MaterialRole.Rgb and material.layers is material.layers

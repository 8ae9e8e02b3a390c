"""Defaults, reprs, read-backs and assignment errors of the visual-settings, light and
camera classes, and of the free camera that holds its record."""

import re

import numpy as np
import pytest

from tarvensim import vsd
from vsd_support import probe  # noqa: F401

ADDRESS = r"Py\(0x[0-9a-f]+\)"


def f32(values):
    return np.asarray(values, dtype=np.float32).tolist()


@pytest.mark.parametrize(
    "make, pattern",
    [
        (vsd.FreeCamera, r"FreeCamera \{ orthographic: false, fovy: 45\.0, azimuth: 90\.0, elevation: -45\.0 \}$"),
        (vsd.SpotLightDesc, r"PySpotLightDesc \{ intensity: 8000\.0, outer_angle: 45\.0, inner_angle: 45\.0, "
                            r"range: 20\.0, shadow_map_near_z: 0\.1 \}$"),
        (vsd.PointLightDesc, r"PyPointLightDesc \{ intensity: 4000\.0, radius: 0\.0, range: 20\.0, "
                             r"shadow_map_near_z: 0\.1 \}$"),
        (vsd.DirectionalLightDesc, r"PyDirectionalLightDesc \{ illuminance: 100000\.0 \}$"),
        (vsd.LidarPointCloudVisual, r"PyLidarPointCloudVisual \{ point_size_px: 3\.0, max_color_distance: 50\.0 \}$"),
        (vsd.ToneMapping, r"PyToneMapping \{ method: Aces \}$"),
        (vsd.HeadLight, rf"PyHeadLight \{{ luminous_power: 1000\.0, color: {ADDRESS} \}}$"),
        (vsd.AmbientLight, rf"PyAmbientLight \{{ brightness: 2000\.0, color: {ADDRESS} \}}$"),
        (vsd.SensorVisual, rf"PySensorVisual \{{ lidar_point_cloud: {ADDRESS} \}}$"),
        (vsd.Probe, rf"PyProbe \{{ texture: None, position: {ADDRESS}, scale: {ADDRESS} \}}$"),
        (lambda: vsd.Visual().ssgi,
         r"PySsgiSettings \{ active: false, resolution_scale: 2, ray_count: 2, step_count: 8, thickness: 0\.25, "
         r"intensity: 1\.0, gi_denoise_offset: 3, r_ray_count: 64, r_denoise_offset: 3 \}$"),
        (vsd.Light, rf"PyLight \{{ name: None, type_: Spot\(SpotLightDesc \{{ intensity: 8000\.0, outer_angle: 45\.0, "
                    rf"inner_angle: 45\.0, range: 20\.0, shadow_map_near_z: 0\.1 \}}\), position: {ADDRESS}, "
                    rf"direction: {ADDRESS}, cast_shadows: true, color: {ADDRESS}, mode: Fixed \}}$"),
        (vsd.Camera, rf"PyCamera \{{ name: None, position: {ADDRESS}, orientation: {ADDRESS}, position_track: Free, "
                     r"rotation_track: Free, track_target: None, orthographic: false, fovy: 45\.0, depth_only: false, "
                     r"znear: 0\.0, zfar: 0\.0, track_position_speed: 0\.0, track_rotation_speed: 0\.0, "
                     r"resolution_x: 1, resolution_y: 1 \}$"),
        (vsd.Visual, rf"PyVisual \{{ ambient_light: {ADDRESS}, head_light: {ADDRESS}, fog_end: 5000\.0, "
                     rf"fog_start: 5000\.0, fog_color: {ADDRESS}, z_near: 0\.01, z_far: 50\.0, dir_shadow_size: 1024, "
                     rf"point_shadow_size: 512, haze: None, probes: {ADDRESS}, ssao: false, ssgi: {ADDRESS}, "
                     rf"oit: false, env_map_intensity: 1000\.0, joint_color: {ADDRESS}, bv_color: {ADDRESS}, "
                     rf"contact_force_color: {ADDRESS}, no_frustum_cull: false, disable_near_clip: false, "
                     rf"tonemapping: {ADDRESS}, sensor: {ADDRESS} \}}$"),
    ],
)
def test_default_reprs(make, pattern):
    assert re.match(pattern, repr(make()))


def test_tone_mapping_defaults_to_aces_but_the_visual_settings_to_none():
    assert vsd.ToneMapping().method == vsd.ToneMappingMethod.Aces
    assert vsd.Visual().tonemapping.method == vsd.ToneMappingMethod.None_
    assert vsd.World().visual.tonemapping.method == vsd.ToneMappingMethod.None_


def test_visual_defaults_read_back():
    visual = vsd.Visual()
    assert (visual.fog_end, visual.fog_start, visual.z_far, visual.env_map_intensity) == (5000.0, 5000.0, 50.0, 1000.0)
    assert visual.z_near == float(np.float32(0.01)) != 0.01
    assert (visual.dir_shadow_size, visual.point_shadow_size, visual.haze, visual.probes) == (1024, 512, None, [])
    assert [visual.ssao, visual.oit, visual.no_frustum_cull, visual.disable_near_clip] == [False] * 4
    assert visual.fog_color == f32([0.75, 0.75, 0.75, 1.0]) and visual.joint_color == f32([0.2, 0.6, 0.8, 1.0])
    assert visual.bv_color == f32([0.0, 1.0, 0.0, 0.5]) and visual.contact_force_color == f32([0.7, 0.9, 0.9, 1.0])
    assert (visual.ambient_light.brightness, visual.head_light.luminous_power) == (2000.0, 1000.0)
    lidar = visual.sensor.lidar_point_cloud
    assert (lidar.point_size_px, lidar.max_color_distance) == (3.0, 50.0)
    assert visual.ssgi is visual.ssgi and type(visual.ssgi).__name__ == "SsgiSettings"
    assert not hasattr(vsd, "SsgiSettings")


def test_visual_assignments(probe):
    visual = vsd.Visual()
    visual.fog_color = (0.1, 0.2, 0.3, 1.0)
    assert visual.fog_color == f32([0.1, 0.2, 0.3, 1.0])
    visual.joint_color = [2.0, -1.0, 0, 1]  # colours are not range-checked
    assert visual.joint_color == [2.0, -1.0, 0.0, 1.0]
    visual.haze = [0, 0, 1, 1]
    assert visual.haze == [0.0, 0.0, 1.0, 1.0]
    visual.haze = None
    assert visual.haze is None
    visual.ssao = True
    visual.dir_shadow_size = 4096
    first, second = vsd.Probe(), vsd.Probe()
    second.texture = "sky"
    visual.probes = (first, second)
    assert len(visual.probes) == 2 and visual.probes[0] is not first and visual.probes[1].texture == "sky"
    head = vsd.HeadLight()
    visual.head_light = head
    assert visual.head_light is not head
    head.luminous_power = 5
    assert visual.head_light.luminous_power == 1000.0
    visual.head_light.color[0] = 0.5
    text = probe.native_debug(visual)
    assert "ssao: true" in text and "dir_shadow_size: 4096" in text and "[0.5, 1.0, 1.0]" in text


@pytest.mark.parametrize(
    "attribute, value, error, message",
    [
        ("fog_color", [1, 1, 1], ValueError, "$.fog_color: Expected array of length 4, got 3"),
        ("fog_color", 5, TypeError, "$.fog_color: TypeError: 'int' object is not iterable"),
        ("fog_color", [1, 1, "x", 1], TypeError, "$.fog_color[2]: TypeError: must be real number, not str"),
        ("haze", [1, 1], ValueError, "$.haze: Expected array of length 4, got 2"),
        ("dir_shadow_size", -1, TypeError, "$.dir_shadow_size: OverflowError: value must be >= 0, got -1"),
        ("dir_shadow_size", 2**32, TypeError, "$.dir_shadow_size: OverflowError: "),
        ("dir_shadow_size", 2.0, TypeError, "$.dir_shadow_size: TypeError: "),
        ("ssao", 1, TypeError, "$.ssao: TypeError: expected bool, got int"),
        ("probes", [vsd.Probe(), 1], TypeError, "$.probes[1]: TypeError: 'int' object cannot be converted to 'Probe'"),
        ("probes", 3, TypeError, "$.probes: TypeError: "),
        ("head_light", vsd.AmbientLight(), TypeError,
         "$.head_light: TypeError: 'AmbientLight' object cannot be converted to 'HeadLight'"),
    ],
)
def test_visual_assignment_errors_keep_the_old_value(attribute, value, error, message):
    visual = vsd.Visual()
    before = repr(getattr(visual, attribute))
    with pytest.raises(error) as raised:
        setattr(visual, attribute, value)
    assert str(raised.value).startswith(message)
    assert repr(getattr(visual, attribute)) == before


def test_a_visual_edited_in_place_fails_its_conversion(probe):
    visual = vsd.Visual()
    del visual.fog_color[3]
    with pytest.raises(ValueError, match=r"^Expected array of length 4, got 3$"):
        probe.native_debug(visual)
    visual = vsd.Visual()
    visual.probes.append(1)
    with pytest.raises(TypeError, match="'int' object cannot be converted to 'Probe'"):
        probe.native_debug(visual)


def test_the_free_camera_reads_and_writes_its_four_values(probe):
    camera = vsd.FreeCamera()
    assert (camera.orthographic, camera.fovy, camera.azimuth, camera.elevation) == (False, 45.0, 90.0, -45.0)
    camera.fovy = 60
    camera.orthographic = True
    camera.elevation = np.float64(-30.5)
    assert camera.fovy == 60.0 and type(camera.fovy) is float
    assert repr(camera) == "FreeCamera { orthographic: true, fovy: 60.0, azimuth: 90.0, elevation: -30.5 }"
    world = vsd.World()
    world.free_camera = camera
    assert world.free_camera is not camera and repr(world.free_camera) == repr(camera)
    assert "free_camera: FreeCamera { orthographic: true, fovy: 60.0" in probe.native_debug(world)
    with pytest.raises(TypeError, match=r"takes 0 positional arguments but 1 was given"):
        vsd.FreeCamera(1)


@pytest.mark.parametrize(
    "attribute, value, message",
    [
        ("fovy", "wide", "$.fovy: TypeError: must be real number, not str"),
        ("orthographic", 1, "$.orthographic: TypeError: expected bool, got int"),
        ("azimuth", None, "$.azimuth: TypeError: must be real number, not NoneType"),
    ],
)
def test_free_camera_assignment_errors(attribute, value, message):
    camera = vsd.FreeCamera()
    before = getattr(camera, attribute)
    with pytest.raises(TypeError) as raised:
        setattr(camera, attribute, value)
    assert str(raised.value) == message and getattr(camera, attribute) == before


def test_deleting_free_camera_and_visual_attributes():
    cases = [(vsd.FreeCamera(), "azimuth"), (vsd.Visual(), "fog_end"), (vsd.AmbientLight(), "brightness")]
    for obj, attribute in cases:
        with pytest.raises(AttributeError, match="can't delete attribute"):
            delattr(obj, attribute)


def test_camera_tracks_and_orientation(probe):
    camera = vsd.Camera()
    camera.orientation = [0, 0, 0, 2]
    assert camera.orientation.tolist() == [0.0, 0.0, 0.0, 2.0]
    assert "orientation: [0.0, 0.0, 0.0, 1.0]" in probe.native_debug(camera)
    with pytest.raises(TypeError) as raised:
        camera.orientation = [0, 0, 1]
    assert str(raised.value) == "$.orientation: ValueError: quaternion (x, y, z, w) requires exactly 4 elements, got 3"
    for value in (1, vsd.RotationTrack.Free):
        with pytest.raises(TypeError, match=r"^\$\.position_track: TypeError: .*'PositionTrack'"):
            camera.position_track = value
    camera.rotation_track = vsd.RotationTrack.LookAtLink
    camera.track_target = "hand"
    assert camera.rotation_track == 3 and camera.track_target == "hand"
    assert int(vsd.RotationTrack.LookAtLink) == 3 and repr(vsd.PositionTrack.FixedWorld) == "PositionTrack.FixedWorld"
    assert vsd.RotationTrack.Free == 0 and vsd.RotationTrack.Free != vsd.PositionTrack.Free
    assert vsd.PositionTrack.Free != "Free"
    with pytest.raises(TypeError, match="No constructor defined for PositionTrack"):
        vsd.PositionTrack()


@pytest.mark.parametrize(
    "make, attribute, value, error, message",
    [
        (vsd.ToneMapping, "method", 1, TypeError,
         "$.method: TypeError: 'int' object cannot be converted to 'ToneMappingMethod'"),
        (lambda: vsd.Visual().ssgi, "ray_count", -1, TypeError,
         "$.ray_count: OverflowError: value must be >= 0, got -1"),
        (lambda: vsd.Visual().ssgi, "ray_count", 2**32, TypeError, "$.ray_count: OverflowError: "),
        (vsd.HeadLight, "color", [1, 0], ValueError, "$.color: Expected array of length 3, got 2"),
        (vsd.HeadLight, "color", [1, "a", 0], TypeError, "$.color[1]: TypeError: "),
        (vsd.SensorVisual, "lidar_point_cloud", 3, TypeError,
         "$.lidar_point_cloud: TypeError: 'int' object cannot be converted to 'LidarPointCloudVisual'"),
        (vsd.Light, "color", [1, 2, 3, 4], ValueError, "$.color: Expected array of length 3, got 4"),
        (vsd.Light, "color", [1, "x", 3], TypeError, "$.color[1]: TypeError: "),
        (vsd.Light, "position", [1, 2], TypeError, "$.position: ValueError: Expected 3 elements, got 2"),
        (vsd.Light, "type_", vsd.TrackMode.fixed(), TypeError,
         "$.type_: TypeError: 'TrackMode' object cannot be converted to 'LightType'"),
    ],
)
def test_companion_and_light_assignment_errors(make, attribute, value, error, message):
    obj = make()
    before = repr(getattr(obj, attribute))
    with pytest.raises(error) as raised:
        setattr(obj, attribute, value)
    assert str(raised.value).startswith(message) and repr(getattr(obj, attribute)) == before


def test_companion_and_light_values_are_shared_or_copied():
    ssgi = vsd.Visual().ssgi
    ssgi.ray_count, ssgi.active = 7, np.bool_(True)
    assert (ssgi.ray_count, ssgi.active) == (7, True)
    head = vsd.HeadLight()
    read = head.color
    read[0] = 0.5
    assert head.color == [0.5, 1.0, 1.0]
    head.color = [1, 0, 0]
    assert read == [0.5, 1.0, 1.0] and head.color is not read
    sensor = vsd.SensorVisual()
    cloud = sensor.lidar_point_cloud
    sensor.lidar_point_cloud = cloud
    assert sensor.lidar_point_cloud is not cloud and repr(sensor.lidar_point_cloud).endswith("50.0 }")
    light, other = vsd.Light(), vsd.Light()
    light.color[0] = 0.0
    assert other.color[0] == 1.0
    light.color = (0.1, 0.2, 0.3)
    assert light.color == f32([0.1, 0.2, 0.3])
    light.direction = [0, 0, 0]  # stored as given
    assert light.direction.tolist() == [0.0, 0.0, 0.0]
    given = np.array([1, 2, 3], dtype=np.float64)
    light.position = given
    given[0] = 9
    assert light.position.dtype == np.float32 and light.position.tolist() == [1.0, 2.0, 3.0]
    assert light.type_ is not light.type_ and light.type_ == light.type_
    probe = vsd.Probe()
    probe.scale = (x for x in [1, 2, 3])
    assert probe.scale == [1.0, 2.0, 3.0]


def test_tone_mapping_method_comparisons():
    aces, none = vsd.ToneMappingMethod.Aces, vsd.ToneMappingMethod.None_
    assert aces == 1 and none == 0 and aces == aces and aces != 1.0 and int(aces) == 1
    with pytest.raises(TypeError):
        aces < none  # noqa: B015
    assert vsd.ToneMapping().method is not aces

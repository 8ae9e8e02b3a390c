"""The docstrings of the spot, point and rectangular light descriptions, of the light
and camera-tracking wrappers and of the visual-settings companion classes."""

import inspect

import pytest

from tarvensim import vsd

INTENSITY = ("float: (Read/Write) Luminous power in lumens, representing the amount of light emitted by this source "
             "in all\ndirections.")
NEAR_Z_TAIL = ("Objects closer than this distance to the light won't cast shadows.\nSetting this higher increases the "
               "shadow map's precision.\n\nThis only has an effect if shadows are enabled.")

CLASSES = [
    ("SpotLightDesc", "Parameters for a spot light with cone angle and range.", [
        ("intensity", INTENSITY),
        ("outer_angle", "float: (Read/Write) The outer angle of the spot light in degrees."),
        ("inner_angle", "float: (Read/Write) The inner angle of the spot light in degrees."),
        ("range", "float: (Read/Write) Range in meters that this light illuminates.\n\nNote that this value affects "
                  "resolution of the shadow maps; generally, the\nhigher you set it, the lower-resolution your shadow "
                  "maps will be.\nConsequently, you should set this value to be only the size that you need."),
        ("shadow_map_near_z",
         "float: (Read/Write) The distance from the light to the near Z plane in the shadow map.\n\n" + NEAR_Z_TAIL),
    ]),
    ("PointLightDesc", "Parameters for an omnidirectional point light source.", [
        ("intensity", INTENSITY),
        ("radius", "float: (Read/Write) Simulates a light source coming from a spherical volume with the given\n"
                   "radius.\n\nThis affects the size of specular highlights created by this light, as\nwell as the "
                   "soft shadow penumbra size. Because of this, large values may\nnot produce the intended result -- "
                   "for example, light radius does not\naffect shadow softness or diffuse lighting."),
        ("range", "float: (Read/Write) Cut-off for the light's area-of-effect. Fragments outside this range will not "
                  "be affected\nby this light at all, so it's important to tune this together with `intensity` to\n"
                  "prevent hard lighting cut-offs."),
        ("shadow_map_near_z",
         "float: (Read/Write) The distance from the light to near Z plane in the shadow map.\n\n" + NEAR_Z_TAIL),
    ]),
    ("RectLightDesc", "Parameters for a rectangular area light source.", [
        ("intensity", "float: (Read/Write) USD RectLight intensity after exposure has been applied."),
        ("normalize", "bool: (Read/Write) Whether light power is normalized by surface area."),
        ("width", "float: (Read/Write) Rectangular emitter width in scene units."),
        ("height", "float: (Read/Write) Rectangular emitter height in scene units."),
        ("width_axis", "numpy.ndarray: (Read/Write) Unit direction of the rectangle's local X axis."),
        ("height_axis", "numpy.ndarray: (Read/Write) Unit direction of the rectangle's local Y axis."),
        ("range", "float: (Read/Write) Fallback range in meters for renderers without native rectangular area lights."),
        ("shadow_map_near_z", "float: (Read/Write) The distance from the light to near Z plane in the shadow map."),
    ]),
]


@pytest.mark.parametrize("name, doc, attributes", CLASSES, ids=[name for name, _, _ in CLASSES])
def test_light_description_docstrings(name, doc, attributes):
    cls = getattr(vsd, name)
    assert cls.__doc__ == doc and str(inspect.signature(cls)) == "()"
    assert [key for key, value in vars(cls).items() if inspect.isgetsetdescriptor(value)] == [a for a, _ in attributes]
    for attribute, text in attributes:
        assert vars(cls)[attribute].__doc__ == text, attribute


def test_wrapper_docstrings():
    assert vsd.LightType.__doc__ == (
        "Light source type for a scene light.\n\nVariants:\n   directional(DirectionalLightDesc)\n"
        "   spot(SpotLightDesc)\n   point(PointLightDesc)\n   rect(RectLightDesc)")
    assert vsd.LightType.value.__doc__ == (
        "DirectionalLightDesc | SpotLightDesc | PointLightDesc | RectLightDesc: Associated data of the active variant.")
    assert vsd.LightType.variant.__doc__ == (
        'str: Active variant name.\n\nPossible values: "directional", "spot", "point", "rect"')
    assert vsd.TrackMode.__doc__ == (
        "Camera tracking mode relative to a parent body.\n\nVariants:\n   fixed: fixed relative transform to parent "
        "body in parent frame\n   track: fixed relative position to parent body in world frame, fixed rotation in "
        "world\n   target_body(str): fixed relative position to parent body in parent frame, rotate to target body")
    assert vsd.TrackMode.value.__doc__ == (
        "None | str: Associated data of the active variant.\n\nReturns None for unit variants.")
    assert vsd.TrackMode.target_body.__doc__ == (
        "target_body(value)\n\nfixed relative position to parent body in parent frame, rotate to target body")
    assert vsd.TrackMode.fixed.__doc__ == "fixed()\n\nfixed relative transform to parent body in parent frame"


COMPANIONS = [
    ("AmbientLight", "Global ambient light that illuminates all surfaces uniformly.", [
        ("brightness", "float: (Read/Write) Ambient light brightness."),
        ("color", "list[float]: (Read/Write) Ambient light RGB color."),
    ]),
    ("HeadLight", "There's always a head light for every camera.", [
        ("luminous_power", "float: (Read/Write) Head light luminous power in lumens."),
        ("color", "list[float]: (Read/Write) Head light RGB color."),
    ]),
    ("ToneMapping", "Tone mapping configuration controlling HDR-to-LDR conversion.", [
        ("method", "ToneMappingMethod: (Read/Write) Tone mapping algorithm."),
    ]),
    ("SensorVisual", "Sensor visualization settings.", [
        ("lidar_point_cloud", "LidarPointCloudVisual: (Read/Write) Lidar point cloud visualization settings."),
    ]),
    ("SsgiSettings", "", [
        (name, "bool: (Read/Write)" if name == "active" else
         "float: (Read/Write)" if name in ("thickness", "intensity") else "int: (Read/Write)")
        for name in ["active", "resolution_scale", "ray_count", "step_count", "thickness", "intensity",
                     "gi_denoise_offset", "r_ray_count", "r_denoise_offset"]
    ]),
    ("Probe", "A reflection probe capturing environment reflections within a bounding volume.", [
        ("texture", "Optional[str]: (Read/Write) Optional source texture name for this probe."),
        ("position", "list[float]: (Read/Write) Probe center position."),
        ("scale", "list[float]: (Read/Write) Probe box scale/extents."),
    ]),
    ("LidarPointCloudVisual", "Lidar point cloud visualization settings.", [
        ("point_size_px", "float: (Read/Write) Screen-space point size in pixels."),
        ("max_color_distance", "float: (Read/Write) Maximum distance used to normalize distance-based point colors."),
    ]),
    ("Light", "A light source in the scene with position, direction, color, and type.", [
        ("name", "Optional[str]: (Read/Write) Optional light name."),
        ("type_", "LightType: (Read/Write) The type of the light."),
        ("position", "numpy.ndarray: (Read/Write) The position of the light."),
        ("direction", "numpy.ndarray: (Read/Write) The direction of the light. Fallback to `[0,0,-1]` if all zeros."),
        ("cast_shadows", "bool: (Read/Write) Whether the light casts shadows."),
        ("color", "list[float]: (Read/Write) The color of the light."),
        ("mode", "TrackMode: (Read/Write) Target tracking mode relative to parent/body."),
    ]),
    ("DirectionalLightDesc", "Parameters for a directional (sun-like) light source.", [
        ("illuminance", "float: (Read/Write) Illuminance in lux (lumens per square meter), representing the amount "
                        "of light projected\nonto surfaces by this light source. Lux is used here instead of lumens "
                        "because a\ndirectional light illuminates all surfaces more-or-less the same way (depending "
                        "on the\nangle of incidence). Lumens can only be specified for light sources which emit "
                        "light from a\nspecific area."),
    ]),
]


@pytest.mark.parametrize("name, doc, attributes", COMPANIONS, ids=[name for name, _, _ in COMPANIONS])
def test_visual_companion_docstrings(name, doc, attributes):
    cls = type(vsd.World().visual.ssgi) if name == "SsgiSettings" else getattr(vsd, name)
    assert cls.__doc__ == doc
    assert [key for key, value in vars(cls).items() if inspect.isgetsetdescriptor(value)] == [a for a, _ in attributes]
    for attribute, text in attributes:
        assert vars(cls)[attribute].__doc__ == text, attribute



"""The docstrings of the spot, point and rectangular light descriptions, of the light
and camera-tracking wrappers, of the visual-settings class and its companion classes,
of the two camera classes and of the world with its editing methods."""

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




VISUAL = [
    ("ambient_light", "AmbientLight: (Read/Write) Global ambient light settings."),
    ("head_light", "HeadLight: (Read/Write) Camera-attached head light settings."),
    ("fog_end", "float: (Read/Write) Fog far distance."),
    ("fog_start", "float: (Read/Write) Fog start distance."),
    ("fog_color", "list[float]: (Read/Write) Fog color in RGBA."),
    ("z_near", "float: (Read/Write) Global near clipping plane."),
    ("z_far", "float: (Read/Write) Global far clipping plane."),
    ("dir_shadow_size", "int: (Read/Write) Directional and spot light shadow map texture size."),
    ("point_shadow_size", "int: (Read/Write) Point light shadow map texture size."),
    ("haze", "Optional[list[float]]: (Read/Write) Optional haze color in RGBA."),
    ("probes", "list[Probe]: (Read/Write) Reflection probes."),
    ("ssao", "bool: (Read/Write) Enables Screen Space Ambient Occlusion."),
    ("ssgi", "SsgiSettings: (Read/Write) Screen Space Global Illumination settings."),
    ("oit", "bool: (Read/Write) Enables Order Independent Transparency."),
    ("env_map_intensity", "float: (Read/Write) Environment map intensity multiplier."),
    ("joint_color", "list[float]: (Read/Write) joint color"),
    ("bv_color", "list[float]: (Read/Write) bounding volume color"),
    ("contact_force_color", "list[float]: (Read/Write) contact force color"),
    ("no_frustum_cull", "bool: (Read/Write) Disable frustum culling for all visual meshes."),
    ("disable_near_clip",
     "bool: (Read/Write) When enabled, the near_view visibility is set to 0.01 and the scene bounds are ignored."),
    ("tonemapping", "ToneMapping: (Read/Write) Tone mapping configuration."),
    ("sensor", "SensorVisual: (Read/Write) Sensor visualization settings."),
]
CLIPPING = "float: (Read/Write) The {} clipping plane distance. If 0, it will be computed from global config\nautomatically."
CAMERA = [
    ("name", "Optional[str]: (Read/Write) The name of the camera."),
    ("position", "numpy.ndarray: (Read/Write) The local position of the camera."),
    ("orientation", "numpy.ndarray: (Read/Write) The local orientation of the camera."),
    ("position_track", "PositionTrack: (Read/Write) Position tracking behavior."),
    ("rotation_track", "RotationTrack: (Read/Write) Rotation tracking behavior."),
    ("track_target",
     "Optional[str]: (Read/Write) The track target name. Currently only used for `RotationTrack::LookAtLink`."),
    ("orthographic", "bool: (Read/Write) Whether to use orthographic projection."),
    ("fovy", "float: (Read/Write) degrees"),
    ("depth_only", "bool: (Read/Write) Whether to render depth only."),
    ("znear", CLIPPING.format("near")),
    ("zfar", CLIPPING.format("far")),
    ("track_position_speed",
     "float: (Read/Write) The speed of the camera to reach the target position. 0 means no speed limit."),
    ("track_rotation_speed",
     "float: (Read/Write) The speed of the camera to reach the target orientation. 0 means no speed limit."),
    ("resolution_x", "int: (Read/Write) The camera render resolution width."),
    ("resolution_y", "int: (Read/Write) The camera render resolution height."),
]
FREE_CAMERA = [
    ("orthographic", "bool: (Read/Write) uses a perspective\uff08default) projection or an orthographic projection"),
    ("fovy", "float: (Read/Write) vertical field of view(degrees)"),
    ("azimuth", "float: (Read/Write) initial azimuth around the vertical z-axis in degrees. A value of 0\n"
                "corresponds to looking in the positive x direction, while the default value of 90\n"
                "corresponds to looking in the positive y direction."),
    ("elevation", "float: (Read/Write) initial elevation in degrees, rotation around camera's x-axis, negative\n"
                  "correspond to moving the camera up from the horizontal plane"),
]
WORLD = [
    ("name", "str: (Read/Write) Scene identifier."),
    ("assets", "AssetSpecs: (Read/Write) Reusable asset catalogs (meshes, materials, textures, etc.)."),
    ("hierarchy", "Hierarchy: (Read/Write) Articulated-body hierarchy definition."),
    ("actuators", "list[Actuator]: (Read/Write) Actuator definitions."),
    ("equality_constraint_set",
     "EqualityConstraintSet: (Read/Write) The equality constraints that should be satisfied by the articulated "
     "bodies."),
    ("collision_ignores", "CollisionIgnores: (Read/Write) Global collision ignore pairs."),
    ("simulate_option", "SimulateOption: (Read/Write) Physics simulation options."),
    ("visual", "Visual: (Read/Write) Renderer/visualization options."),
    ("free_camera", "FreeCamera: (Read/Write) Initial free-camera parameters for viewers."),
    ("sensors", "SensorSet: (Read/Write) Sensor definitions."),
    ("tendon_set",
     "TendonSet: (Read/Write) The tendons that constrain joints. Currently only work for multibody joints."),
    ("statistic", "SceneStatistic: (Read/Write) Scene statistics metadata."),
    ("keyframes", "list[Keyframe]: (Read/Write) Saved keyframe states."),
    ("compile_options", "CompileOptions: (Read/Write) Compile-time options used by model compilers."),
    ("source_path", "Optional[str]: (Read/Write) Optional source file path used for resolving relative assets."),
]
CAMERA_SIGNATURE = (
    "(name=None, position=None, orientation=None, position_track=Ellipsis, rotation_track=Ellipsis, "
    "track_target=None, orthographic=False, fovy=45.0, depth_only=False, znear=0.0, zfar=0.0, "
    "track_position_speed=0.0, track_rotation_speed=0.0, resolution_x=1, resolution_y=1)")
SETTINGS = [
    ("Visual", "", "()", VISUAL),
    ("Camera", "A camera definition with position, orientation, tracking, and projection settings.", CAMERA_SIGNATURE,
     CAMERA),
    ("FreeCamera", "A free-look camera defined by azimuth and elevation angles.", "()", FREE_CAMERA),
    ("World", "", "()", WORLD),
]


@pytest.mark.parametrize("name, doc, signature, attributes", SETTINGS, ids=[row[0] for row in SETTINGS])
def test_settings_camera_and_world_docstrings(name, doc, signature, attributes):
    cls = getattr(vsd, name)
    assert cls.__doc__ == doc and str(inspect.signature(cls)) == signature
    assert [key for key, value in vars(cls).items() if inspect.isgetsetdescriptor(value)] == [a for a, _ in attributes]
    for attribute, text in attributes:
        assert vars(cls)[attribute].__doc__ == text, attribute


ATTACH = (
    "Attach another world into this world.\n\nThe base directory for resolving relative asset paths is derived from "
    "each\nworld's `source_path` (set by `from_file`).\n\nArgs:\n    other (World): The world to attach (cloned "
    "internally).\n    self_link_name (str, optional): Link in this world to attach to.\n        If None, merge at "
    "root level.\n    other_link_name (str, optional): Extract only this subtree from `other`.\n    "
    "other_translation (list[float], optional): Translation [x, y, z] to apply to `other`.\n    other_rotation "
    "(list[float], optional): Rotation quaternion [x, y, z, w] to apply to\n        `other`.\n    other_prefix (str, "
    "optional): Prefix to add to names in `other`.\n    other_suffix (str, optional): Suffix to add to names in "
    "`other`.\n\nReturns:\n    World: This world (for chaining).")
GROUND_PLANE = ("Add a ground plane to the scene.\n\nCreates an InfinitePlane geometry at the specified height for "
                "collision.\n\nArgs:\n    height (float): The Z-coordinate of the ground plane.")


@pytest.mark.parametrize(
    "method, signature, doc",
    [
        ("attach", "attach($self, other, self_link_name=None, other_link_name=None, other_translation=None, "
                   "other_rotation=None, other_prefix=None, other_suffix=None)", ATTACH),
        ("add_ground_plane", "add_ground_plane($self, height)", GROUND_PLANE),
        ("deepcopy", "deepcopy($self)", "Deep copy this world."),
    ],
)
def test_world_method_docstrings(method, signature, doc):
    assert getattr(vsd.World, method).__doc__ == f"{signature}\n\n{doc}"


def test_the_track_and_tone_mapping_enumerations_have_no_docstring():
    assert [vsd.PositionTrack.__doc__, vsd.RotationTrack.__doc__, vsd.ToneMappingMethod.__doc__] == [None] * 3

"""The docstrings of the sensor, actuator, asset, mesh, Gaussian-splat, material and
texture classes: class, attribute, constructor and `value` texts. A text ending in
"..." is the quoted opening of a docstring that goes on in its class's own words."""

import inspect

import pytest

from tarvensim import vsd

CLASS_DOCS = [
    ("SensorSet", "Collection of all sensor types in a scene."),
    ("FrameSensor", ""),
    ("JointSensor", ""),
    ("SubtreeSensor", ""),
    ("TouchSensor", ""),
    ("ObjectType", "\nVariants:\n   link_inertia(str)\n   link(str)\n   geom(str)\n   site(str)"),
    ("FrameSensorRef", "\nVariants:\n   local\n   world\n   object(ObjectType)"),
    ("ContactSensor", "Sensor to report contact information between objects."),
    ("ContactSensorReport",
     "Type of contact data to report. If multiple fields are requested, they are reported in the\n"
     "order:`found(1)/force(3)/torque(3)/dist(1)/pos(3)/normal(3)/tangent(3)`."),
    ("LidarSensor", ""),
    ("ContactMatch", "\nVariants:\n   geom_pair(str, str)\n   link_pair(str, str)\n   subtree_pair(str, str)"),
    ("LidarPattern", "..."),
    ("Actuator", ""),
    ("GeneralParam", ""),
    ("PositionParam", "The special parameters of position actuator."),
    ("ActuatorType",
     "This defines how to generate force by diff of control value and current\nvalue(actuator_length).\n\n"
     "Variants:\n   general(GeneralParam)\n   motor\n   position(PositionParam)\n   velocity(float)\n"
     "   adhesion(float)"),
    ("ActuatorTarget",
     "The target type this actuator is applied to.\n\nVariants:\n   floating_base(str): e.g. freejoint or some 6 "
     "DOF target\n   joint(str)\n   tendon(str)\n   link(str)"),
    ("AssetSpecs", ""),
    ("HFieldSource",
     "attention: the height values here (in `source_type.buffer.hfield`) are real values stored in\n"
     "MuJoCo-compatible row-major order, with row 0 on the -Y side and columns increasing toward +X."),
    ("HFieldSourceType",
     "\nVariants:\n   path(path: str, content_type: Optional[str])\n   buffer(hfield: numpy.ndarray, name: str)"),
    ("MeshData", "Mesh data with vertex attributes...."),
    ("MeshAsset", ""),
    ("MeshTransform", "From mesh to geom, subtract position and inverse rotation to geom local"),
    ("MeshCollisionCookPolicy", "Default collision cooking policy registered by an VSD mesh asset...."),
    ("GaussianSplat", "A Gaussian cloud instance attached to the world or a link."),
    ("GaussianCloudSource", "Source data for a reusable Gaussian cloud asset."),
    ("GaussianCloudSpec", "Reusable Gaussian cloud asset: where its data comes from."),
    ("Material", ""),
    ("AlphaMode", "Alpha blending mode for materials.\n\nVariants:\n   opaque\n   mask(float)\n   blend\n   multiply"),
    ("Layer", "A texture layer within a material, binding a texture to a semantic role."),
    ("BuildinAttr", "Attributes for procedurally generated textures (gradient, checker, flat)."),
    ("DynamicTextureDesc", "Descriptor for a dynamic texture whose pixel content is set at runtime."),
    ("TextureSource",
     "Source type for a texture.\n\nVariants:\n   file(str)\n   gradient(BuildinAttr)\n   checker(BuildinAttr)\n"
     "   flat(BuildinAttr)\n   dynamic(DynamicTextureDesc)"),
    ("Texture", "A texture asset with its source, type, and rendering properties."),
]

ATTRIBUTE_DOCS = {
    "SensorSet": [
        ("subtree", "list[SubtreeSensor]: (Read/Write) Subtree sensors."),
        ("frame", "list[FrameSensor]: (Read/Write) Frame sensors."),
        ("joint", "list[JointSensor]: (Read/Write) Joint sensors."),
        ("touch", "list[TouchSensor]: (Read/Write) Touch sensors."),
        ("contact", "list[ContactSensor]: (Read/Write) Contact sensors."),
        ("lidar", "list[LidarSensor]: (Read/Write) TarvenSim extension lidar sensors."),
    ],
    "FrameSensor": [
        ("name", "Optional[str]: (Read/Write) Optional sensor name."),
        ("object_type", "ObjectType: (Read/Write) Target object whose frame is sampled."),
        ("ref_frame", "FrameSensorRef: (Read/Write) Reference frame used to express output."),
        ("sensor_type", "FrameSensorType: (Read/Write) Frame quantity to measure."),
    ],
    "JointSensor": [
        ("name", "Optional[str]: (Read/Write) Optional sensor name."),
        ("joint", "str: (Read/Write) Target joint name."),
        ("type_", "JointSensorType: (Read/Write) Joint quantity to measure."),
    ],
    "SubtreeSensor": [
        ("name", "Optional[str]: (Read/Write) Optional sensor name."),
        ("link", "str: (Read/Write) Root link name of the monitored subtree."),
        ("type_", "SubtreeSensorType: (Read/Write) Subtree quantity to measure."),
    ],
    "TouchSensor": [
        ("name", "Optional[str]: (Read/Write) Optional sensor name."),
        ("site", "str: (Read/Write) Target site name used for touch sensing."),
    ],
    "ContactSensor": [
        ("name", "Optional[str]: (Read/Write) Optional contact sensor name."),
        ("match_", "ContactMatch: (Read/Write) Define the contact pair to monitor."),
        ("max_num", "int: (Read/Write) Maximum number of contacts to record."),
        ("report", "ContactSensorReport: (Read/Write) Type of contact data to report."),
        ("reduce", "ContactSensorReduce: (Read/Write) How to reduce the contacts"),
    ],
    "ContactSensorReport": [
        ("found", "bool: (Read/Write) Report whether any contact is found."),
        ("force", "bool: (Read/Write) Report resultant contact force."),
        ("torque", "bool: (Read/Write) Report resultant contact torque."),
        ("dist", "bool: (Read/Write) Report penetration distance (or signed distance)."),
        ("pos", "bool: (Read/Write) Report contact position."),
        ("normal", "bool: (Read/Write) Report contact normal direction."),
        ("tangent", "bool: (Read/Write) Report tangent direction."),
    ],
    "LidarSensor": [
        ("name", "Optional[str]: (Read/Write) Optional sensor name."),
        ("site", "str: (Read/Write) Site that defines the lidar frame."),
        ("cutoff", "float: (Read/Write) Maximum ray distance per beam."),
        ("pattern",
         "LidarPattern: (Read/Write) Geometric scan pattern. Flattened into a stable beam table at build time."),
        ("exclude", "LidarExclude: (Read/Write) Self-filter policy...."),
        ("reportrate",
         "Optional[float]: (Read/Write) Number of horizontal columns reported per second. For `Grid` and\n"
         "`Rings`, this is mutually exclusive with the pattern's `hscan` and\nrequires `hz`; the builder derives "
         "`hscan = round(reportrate / hz)`.\n`Explicit` patterns do not support report rate based resolution."),
        ("hz",
         "Optional[float]: (Read/Write) Rotation rate in Hz. `None` (default) = static snapshot: one full frame\n"
         "per physics step with no distortion. `Some(n)` = in-frame spreading at\n`n` Hz; beams are spread across "
         "`1/n` seconds using each step's site\npose, and a frame is published at the end of each period as an\n"
         "accumulated world-frame point cloud. High-level lidar sensors always publish point\noutput; `1/n >= dt` "
         "is checked at build time."),
    ],
    "LidarReturns": [
        ("distance", "bool: (Read/Write) Report hit distance...."),
        ("point",
         "bool: (Read/Write) Report hit point coordinates (world frame under in-frame spreading). No-hit writes "
         "zeros."),
        ("normal", "bool: (Read/Write) Report hit surface normal. No-hit writes zeros."),
    ],
    "Actuator": [
        ("name", "Optional[str]: (Read/Write) Optional unique actuator name."),
        ("actuator_type", "ActuatorType: (Read/Write) Actuator behavior model used to generate output force."),
        ("target", "ActuatorTarget: (Read/Write) The target object driven by this actuator."),
        ("ctrlrange", "Optional[Range]: (Read/Write) Optional control input range clamp."),
        ("forcerange", "Optional[Range]: (Read/Write) Optional output force range clamp."),
        ("gear", "list[float]: (Read/Write) Transmission gear vector from actuator scalar to 6D generalized force."),
    ],
    "GeneralParam": [
        ("dyntype", "DynType: (Read/Write) Dynamic model type for activation state update."),
        ("actearly", "bool: (Read/Write) Whether to apply activation one step early."),
        ("gain", "GainType: (Read/Write) Gain function type."),
        ("bias", "BiasType: (Read/Write) Bias function type."),
        ("dynprm", "numpy.ndarray: (Read/Write) Parameters for dynamic model."),
        ("gainprm", "numpy.ndarray: (Read/Write) Parameters for gain model."),
        ("biasprm", "numpy.ndarray: (Read/Write) Parameters for bias model."),
        ("actrange", "Optional[Range]: (Read/Write) Optional activation state clamp range."),
    ],
    "PositionParam": [
        ("kp", "float: (Read/Write) Proportional gain used by position actuator."),
        ("damping_value", "float: (Read/Write)"),
        ("damping_type", "DampingType: (Read/Write)"),
        ("timeconst", "float: (Read/Write)"),
    ],
    "AssetSpecs": [
        ("meshes", "dict[str, MeshAsset]: (Read/Write) Mesh assets indexed by mesh name."),
        ("materials",
         "dict[str, Material]: (Read/Write) for user defined materials, the key is the material name\n"
         "for in file materials, the key is the path#material_name"),
        ("textures", "dict[str, Texture]: (Read/Write) Texture assets indexed by texture name."),
        ("skybox", "Optional[str]: (Read/Write) `TextureType::Skybox` texture doesn't need material element"),
        ("hfields", "dict[str, HFieldSource]: (Read/Write) Height-field assets indexed by hfield name."),
        ("gaussian_clouds",
         "dict[str, GaussianCloudSpec]: (Read/Write) Gaussian cloud assets indexed by asset name."),
    ],
    "HFieldSource": [
        ("ncol", "int: (Read/Write) the number of columns"),
        ("nrow", "int: (Read/Write) the number of rows"),
        ("size", "list[float]: (Read/Write) World-space X/Y size covered by this height field."),
        ("height_scale", "float: (Read/Write) Multiplier applied to source height samples."),
        ("source_type", "HFieldSourceType: (Read/Write) Backing source data (file path or in-memory buffer)."),
    ],
    "MeshData": [
        ("vertices", "numpy.ndarray: (Read/Write) Vertex positions as (N, 3) array."),
        ("triangles",
         "Optional[numpy.ndarray]: (Read/Write) Triangle index buffer. Each element contains three vertex "
         "indices forming a triangle...."),
        ("texcoord", "Optional[numpy.ndarray]: (Read/Write) Texture coordinates as (N, 2) array, or None."),
        ("normal", "Optional[numpy.ndarray]: (Read/Write) Vertex normals as (N, 3) array, or None."),
        ("tangents", "Optional[numpy.ndarray]: (Read/Write) Vertex tangents as (N, 4) array, or None."),
        ("name", "str: (Read/Write) The name of the mesh (used to reference it in Geometry)."),
    ],
    "MeshAsset": [
        ("source", "MeshSource: (Read/Write) Backing mesh source."),
        ("transform", "MeshTransform: (Read/Write) Transform from mesh space to geom space."),
        ("collision_cooking",
         "MeshCollisionCookPolicy: (Read/Write) Default collision cooking policy for geometry usages of this "
         "mesh asset."),
    ],
    "MeshTransform": [
        ("position",
         "Optional[numpy.ndarray]: (Read/Write) Optional translation applied from mesh space to geom space."),
        ("rotation", "Optional[numpy.ndarray]: (Read/Write) Optional rotation applied from mesh space to geom space."),
        ("scale",
         "Optional[numpy.ndarray]: (Read/Write) Optional per-axis scaling applied from mesh space to geom space."),
    ],
    "GaussianSplat": [
        ("name", "Optional[str]: (Read/Write) Optional instance name."),
        ("asset", "str: (Read/Write) Reusable Gaussian cloud asset name."),
        ("position", "numpy.ndarray: (Read/Write) Local translation relative to the parent frame."),
        ("orientation", "numpy.ndarray: (Read/Write) Local orientation relative to the parent frame."),
        ("scale", "numpy.ndarray: (Read/Write) Per-axis instance scale."),
        ("opacity", "float: (Read/Write) Opacity multiplier."),
        ("splat_scale", "float: (Read/Write) Gaussian covariance scale multiplier."),
        ("group", "int: (Read/Write) Visibility group."),
    ],
    "GaussianCloudSource": [
        ("path", "str: (Read/Write) Gaussian cloud file path."),
        ("content_type", "Optional[str]: (Read/Write) Optional media type of the Gaussian cloud file."),
    ],
    "GaussianCloudSpec": [("source", "GaussianCloudSource: (Read/Write)")],
    "Material": [
        ("name", "str: (Read/Write) Global identifier name, if from file, file name is prefixed."),
        ("color", "list[float]: (Read/Write) Base albedo color."),
        ("emissive", "list[float]: (Read/Write) Linear RGB emissive color"),
        ("emissive_intensity", "float: (Read/Write) Scalar intensity multiplier for emissive color."),
        ("specular_color", "list[float]: (Read/Write) Specular color tint."),
        ("texture_name", "Optional[str]: (Read/Write) Main texture name for this material."),
        ("tex_repeat", "list[float]: (Read/Write) UV repeat factor."),
        ("tex_translation", "list[float]: (Read/Write) UV translation offset."),
        ("tex_uniform", "bool: (Read/Write) Whether to enforce uniform texture scaling."),
        ("tex_origin", "TexcoordOrigin: (Read/Write) Texture coordinate origin convention."),
        ("reflectance", "float: (Read/Write) Reflection strength."),
        ("ior", "float: (Read/Write) Index of refraction."),
        ("transmisive", "float: (Read/Write) Transmission amount."),
        ("metallic", "float: (Read/Write) Metallic factor."),
        ("roughness", "float: (Read/Write) Surface roughness factor."),
        ("flip_tangent_u", "bool: (Read/Write) Flip tangent-space U axis for normal mapping."),
        ("flip_tangent_v", "bool: (Read/Write) Flip tangent-space V axis for normal mapping."),
        ("layers", "list[Layer]: (Read/Write) Additional texture layers."),
        ("alpha_mode", "AlphaMode: (Read/Write) Alpha blending/masking mode."),
        ("detail_repeat", "list[float]: (Read/Write) UV repeat factor for detail textures."),
        ("detail_strength", "float: (Read/Write) Strength of detail-normal contribution."),
        ("both_side", "bool: (Read/Write) Whether to render both front and back faces."),
        ("depth_bias", "int: (Read/Write) Depth bias used to mitigate z-fighting."),
        ("cast_shadow", "bool: (Read/Write) Whether geometries using this material cast shadows."),
    ],
    "Layer": [
        ("texture_name", "Optional[str]: (Read/Write) Referenced texture name for this layer."),
        ("role", "MaterialRole: (Read/Write) Semantic role of this texture layer."),
    ],
    "BuildinAttr": [
        ("rgb1", "list[float]: (Read/Write) Primary color used by generated texture."),
        ("rgb2", "list[float]: (Read/Write) Secondary color used by generated texture."),
        ("width", "float: (Read/Write) Generated texture width in pixels."),
        ("height", "float: (Read/Write) Generated texture height in pixels."),
        ("mark", "Mark: (Read/Write) Marker pattern type."),
        ("markrgb", "list[float]: (Read/Write) Marker color."),
    ],
    "DynamicTextureDesc": [
        ("width", "int: (Read/Write)"),
        ("height", "int: (Read/Write)"),
        ("channels", "int: (Read/Write) Number of channels: 3 (RGB) or 4 (RGBA)."),
        ("per_instance",
         "bool: (Read/Write) When true, each scene instance gets its own texture content\nvia a TextureAtlas. "
         "When false (default), all instances share\nthe same texture."),
    ],
    "Texture": [
        ("name", "Optional[str]: (Read/Write) Optional texture name."),
        ("source", "TextureSource: (Read/Write) Texture source definition."),
        ("type_", "TextureType: (Read/Write) Texture usage/type."),
        ("color_space", "ColorSpace: (Read/Write) Declared texture color space."),
        ("gen_mipmaps", "bool: (Read/Write) Whether mipmaps should be generated."),
        ("compress",
         "bool: (Read/Write) Whether the texture should be runtime-compressed to a GPU block-compressed\n"
         "format (BC3 on native) at load time. Defaults to `false`; set via the MJCF\n"
         "`<compiler compress>` global flag (broadcast to every texture at compile time)."),
        ("grid_size", "Optional[list[int]]: (Read/Write) Optional grid size for tiled/atlas textures."),
        ("grid_layout", "Optional[list[SkyboxLayout]]: (Read/Write) Optional layout mapping for skybox faces."),
    ],
}

# Docstrings of `value`, and of the variant constructors after their signature line.
VALUE_DOCS = [
    ("ObjectType", "str: Associated data of the active variant."),
    ("FrameSensorRef", "None | ObjectType: Associated data of the active variant.\n\nReturns None for unit variants."),
    ("ContactMatch", "tuple[str, str]: Associated data of the active variant."),
    ("LidarPattern", "dict: Associated data of the active variant.\n\nReturns dict for named-field variants."),
    ("ActuatorType",
     "GeneralParam | None | PositionParam | float: Associated data of the active variant.\n\n"
     "Returns None for unit variants."),
    ("ActuatorTarget", "str: Associated data of the active variant."),
    ("HFieldSourceType", "dict: Associated data of the active variant.\n\nReturns dict for named-field variants."),
    ("MeshSource", "dict: Associated data of the active variant.\n\nReturns dict for named-field variants."),
    ("AlphaMode", "None | float: Associated data of the active variant.\n\nReturns None for unit variants."),
    ("TextureSource", "str | BuildinAttr | DynamicTextureDesc: Associated data of the active variant."),
]
CONSTRUCTOR_DOCS = [
    ("LidarPattern", "grid", "grid(vscan, hrange, vrange, hscan=None)\n\nEqually-spaced rectangular grid of beams."),
    ("LidarPattern", "rings",
     "rings(elevations, hrange, hscan=None)\n\nPer-ring elevation table with uniform azimuth sweep."),
    ("LidarPattern", "explicit", "explicit(beams)\n\nArbitrary `(azimuth, elevation)` beam list in degrees."),
    ("ActuatorTarget", "floating_base", "floating_base(value)\n\ne.g. freejoint or some 6 DOF target"),
    ("ActuatorTarget", "joint", "joint(value)"),
    ("ActuatorType", "velocity", "velocity(value)"),
    ("ObjectType", "link_inertia", "link_inertia(value)"),
    ("ContactMatch", "geom_pair", "geom_pair(value_0, value_1)"),
    ("MeshSource", "path", "path(path, using_meshes=None)"),
    ("MeshSource", "buffer",
     "buffer(data)\n\nA simple mesh from custom input buffer, save name here and mesh in loaded_meshes."),
    ("HFieldSourceType", "buffer", "buffer(hfield, name)"),
    ("TextureSource", "file", "file(value)"),
    ("AlphaMode", "mask", "mask(value)"),
]


def matches(text, expected):
    return text.startswith(expected[:-3]) and len(text) > len(expected) - 3 if expected.endswith("...") else (
        text == expected)


@pytest.mark.parametrize("name, doc", CLASS_DOCS)
def test_class_docstrings(name, doc):
    assert matches(getattr(vsd, name).__doc__, doc)


@pytest.mark.parametrize("name", sorted(ATTRIBUTE_DOCS))
def test_attribute_docstrings_in_field_order(name):
    cls = getattr(vsd, name)
    listed = [key for key, value in vars(cls).items() if inspect.isgetsetdescriptor(value)]
    assert listed == [attribute for attribute, _ in ATTRIBUTE_DOCS[name]]
    for attribute, doc in ATTRIBUTE_DOCS[name]:
        assert matches(vars(cls)[attribute].__doc__, doc), (attribute, vars(cls)[attribute].__doc__)


@pytest.mark.parametrize("name, doc", VALUE_DOCS)
def test_value_docstrings(name, doc):
    assert getattr(vsd, name).value.__doc__ == doc


@pytest.mark.parametrize("name, method, doc", CONSTRUCTOR_DOCS)
def test_variant_constructor_docstrings(name, method, doc):
    assert getattr(getattr(vsd, name), method).__doc__ == doc


@pytest.mark.parametrize(
    "name, variants",
    [
        ("ObjectType", '"link_inertia", "link", "geom", "site"'),
        ("ActuatorType", '"general", "motor", "position", "velocity", "adhesion"'),
        ("ActuatorTarget", '"floating_base", "joint", "tendon", "link"'),
        ("HFieldSourceType", '"path", "buffer"'),
        ("AlphaMode", '"opaque", "mask", "blend", "multiply"'),
        ("TextureSource", '"file", "gradient", "checker", "flat", "dynamic"'),
    ],
)
def test_variant_docstrings_list_the_variants(name, variants):
    assert getattr(vsd, name).variant.__doc__ == f"str: Active variant name.\n\nPossible values: {variants}"


@pytest.mark.parametrize(
    "name, opening",
    [
        ("LidarPattern", "Geometric scan pattern"),
        ("LidarExclude", "Self-filter policy"),
        ("LidarReturns", "Per-beam output fields"),
    ],
)
def test_paraphrased_class_docstrings(name, opening):
    doc = getattr(vsd, name).__doc__
    assert doc.startswith(opening)
    if name == "LidarPattern":
        assert doc.endswith("Variants:\n   grid(hscan: Optional[int], vscan: int, hrange: list[float], "
                            "vrange: list[float])\n   rings(elevations: numpy.ndarray, hscan: Optional[int], "
                            "hrange: list[float])\n   explicit(beams: list[list[float]])")

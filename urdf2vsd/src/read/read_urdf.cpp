/*
 * Turns URDF text into a `Robot` by walking the XML tree from <robot> downwards, with a `read_`
 * function for each kind of element it keeps. Results travel as `Read<T>`, a value or an error
 * text, and callers hand the first error straight up, so a bad element ends the read and no
 * partial `Robot` comes out. `ElementReader` fetches attributes and adds the element name and line
 * to errors. Values are checked one element at a time; names that point to other elements, such as
 * a joint's links, are stored as written and not looked up here.
 */
#include "urdf2vsd/read_urdf.hpp"

#include <fmt/core.h>
#include <mjcf_parser/xml/dom.hpp>

#include "read/element_reader.hpp"

namespace urdf2vsd::urdf {

// Gives the enumerator's spelling, not the URDF word: a joint read from type="revolute" prints as
// "Revolute". The strings are literals, so the pointer stays valid and needs no freeing. With no
// default case, a compiler can warn when a new enumerator is left out.
const char* type_name(JointType type) {
  switch (type) {
    case JointType::Revolute: return "Revolute";
    case JointType::Continuous: return "Continuous";
    case JointType::Prismatic: return "Prismatic";
    case JointType::Fixed: return "Fixed";
    case JointType::Floating: return "Floating";
    case JointType::Planar: return "Planar";
    case JointType::Spherical: return "Spherical";
  }
  // Reached only for a value outside the enumerators above, such as a cast integer; without it the
  // function would run off its end, which is undefined.
  return "Fixed";
}

namespace {

using read::ElementReader;
using read::Read;

// An absent <origin> is no error and gives a default `Pose`. Within a present one, a missing
// attribute reads as zeros, so <origin xyz="0 0 1"/> has rpy 0 0 0. Serves <inertial>, <visual>,
// <collision> and <joint> alike.
Read<Pose> read_origin(const ElementReader& parent) {
  const auto origin = parent.child("origin");
  if (!origin) return Pose{};
  Pose pose;
  auto xyz = origin->vector_or<3>("xyz", Eigen::Vector3d::Zero());
  if (!xyz) return std::unexpected(xyz.error());
  // Parsing alone is not enough: "1e39 0 0" holds valid doubles, but 1e39 is past the 32-bit float
  // maximum of about 3.4e38 and is refused here.
  if (auto fits = origin->check_float("xyz", *xyz); !fits) return std::unexpected(fits.error());
  auto rpy = origin->vector_or<3>("rpy", Eigen::Vector3d::Zero());
  if (!rpy) return std::unexpected(rpy.error());
  if (auto fits = origin->check_float("rpy", *rpy); !fits) return std::unexpected(fits.error());
  pose.xyz = *xyz;
  pose.rpy = *rpy;
  return pose;
}

/// One number that the simulator keeps as a 32-bit float.
Read<double> float_number(const ElementReader& element, std::string_view name, std::optional<double> fallback) {
  // An empty `fallback` makes the attribute required. A mass passes nullopt and fails when `value`
  // is missing, while `ixx` passes 0.0 and reads as 0.
  auto value = fallback ? element.number_or(name, *fallback) : element.required_number(name);
  if (!value) return value;
  // The span views the number inside `value` without copying it. A fallback goes through the same
  // check, so it has to be finite too.
  if (auto fits = element.check_float(name, std::span<const double>(&*value, 1)); !fits) {
    return std::unexpected(fits.error());
  }
  return value;
}

// `link_name` serves the error text only. A link without <inertial> gets a default `Inertial` and
// is not refused; whether it needs mass depends on the joints around it, which cannot be seen from
// one link.
Read<Inertial> read_inertial(const ElementReader& link, std::string_view link_name) {
  const auto inertial = link.child("inertial");
  if (!inertial) return Inertial{};
  Inertial result;
  result.line = inertial->element().line;
  auto origin = read_origin(*inertial);
  if (!origin) return std::unexpected(origin.error());
  result.origin = *origin;
  // An <inertial> without <mass> is accepted and keeps the default mass, but a <mass> without
  // `value` is an error.
  if (const auto mass = inertial->child("mass")) {
    auto value = float_number(*mass, "value", std::nullopt);
    if (!value) return std::unexpected(value.error());
    // Zero passes and only negative values are refused. `float_number` has already turned away
    // non-finite values, so the comparison sees an ordinary number.
    if (*value < 0.0) {
      return std::unexpected(mass->located(
          fmt::format("negative mass `{}` of link `{}` in attribute `value`", *value, link_name)));
    }
    result.mass = *value;
    // Kept apart from `result.line` because <mass> may stand on a later line than its <inertial>.
    result.mass_line = mass->element().line;
  }
  if (const auto inertia = inertial->child("inertia")) {
    // The two arrays run in step: the attribute `names[i]` is stored through `moments[i]`.
    // Reordering one without the other would swap moments silently. A moment left out of <inertia>
    // reads as 0.
    double* moments[] = {&result.ixx, &result.ixy, &result.ixz, &result.iyy, &result.iyz, &result.izz};
    const char* names[] = {"ixx", "ixy", "ixz", "iyy", "iyz", "izz"};
    for (int i = 0; i < 6; ++i) {
      auto value = float_number(*inertia, names[i], 0.0);
      if (!value) return std::unexpected(value.error());
      *moments[i] = *value;
    }
  }
  return result;
}

/// A primitive's size must be positive (a capsule's length may be 0: a sphere):
/// "{owner} has non-positive radius `0` of <cylinder> at line: {}".
Read<double> size_number(const ElementReader& shape, std::string_view name, std::string_view owner,
                         bool zero_allowed = false) {
  // No fallback is given, since a primitive has no default size: a missing radius or length is an
  // error.
  auto value = float_number(shape, name, std::nullopt);
  if (!value) return value;
  // With length 0, a capsule passes because `zero_allowed` is set, while a cylinder fails with
  // "non-positive length `0`". A capsule of length -1 fails as "negative length `-1`", so the
  // wording matches the rule applied.
  if (*value > 0.0 || (zero_allowed && *value == 0.0)) return value;
  return std::unexpected(
      shape.located(fmt::format("{} has {} {} `{}`", owner, zero_allowed ? "negative" : "non-positive", name, *value)));
}

// Expects an element that `read_geometry` has already matched to one of its five shape names. The
// last branch takes whatever is left as a mesh, so a new shape needs a branch here as well as a
// name there.
Read<Geometry> read_shape(const ElementReader& shape, std::string_view owner) {
  const std::string& kind = shape.element().name;
  if (kind == "box") {
    // There are two layers to unwrap: the outer `Read` fails on malformed numbers, and the
    // optional inside is empty when the attribute is absent. The vector itself is therefore
    // `**size`.
    auto size = shape.optional_vector<3>("size");
    if (!size) return std::unexpected(size.error());
    if (!*size) return std::unexpected(shape.located("missing attribute `size`"));
    if (auto fits = shape.check_float("size", **size); !fits) return std::unexpected(fits.error());
    // The comparison is made per component, so a single zero or negative side refuses the box: "1
    // -1 1" fails although two sides are fine. The error prints the three numbers.
    if (!((*size)->array() > 0.0).all()) {
      return std::unexpected(shape.located(fmt::format("{} has non-positive size `{} {} {}`", owner,
                                                       (**size)[0], (**size)[1], (**size)[2])));
    }
    return Geometry(Box{**size});
  }
  if (kind == "cylinder" || kind == "capsule") {
    auto radius = size_number(shape, "radius", owner);
    if (!radius) return std::unexpected(radius.error());
    // The last argument is true for a capsule only, which lets its length be 0.
    auto length = size_number(shape, "length", owner, kind == "capsule");
    if (!length) return std::unexpected(length.error());
    if (kind == "cylinder") return Geometry(Cylinder{*radius, *length});
    return Geometry(Capsule{*radius, *length});
  }
  if (kind == "sphere") {
    auto radius = size_number(shape, "radius", owner);
    if (!radius) return std::unexpected(radius.error());
    return Geometry(Sphere{*radius});
  }
  // Mesh case. The file name is stored as written; the file is neither looked for nor opened here.
  auto filename = shape.required("filename");
  if (!filename) return std::unexpected(filename.error());
  auto scale = shape.optional_vector<3>("scale");
  if (!scale) return std::unexpected(scale.error());
  // An absent scale stays empty in `Mesh` and is not replaced by 1 1 1. Signs are not checked, so
  // a negative component, as used to mirror a mesh, passes.
  if (*scale) {
    if (auto fits = shape.check_float("scale", **scale); !fits) return std::unexpected(fits.error());
  }
  return Geometry(Mesh{std::move(*filename), *scale});
}

// `label` names the visual or collision in size errors. The result is exactly one shape: none and
// more than one are both errors, reported at <geometry>.
Read<Geometry> read_geometry(const ElementReader& owner, std::string_view label) {
  const auto geometry = owner.child("geometry");
  if (!geometry) return std::unexpected(owner.located("missing element <geometry>"));
  std::optional<ElementReader> shape;
  // Walks the child nodes itself because the shape may have one of several names, and a second
  // shape must be noticed whatever its kind.
  for (const auto& node : geometry->element().children) {
    const auto* child = node.element();
    if (!child) continue;
    const std::string& name = child->name;
    // Other elements are skipped without an error. A <geometry> holding nothing but a misspelt
    // shape therefore ends in the "expected one of" error below.
    if (name != "box" && name != "cylinder" && name != "capsule" && name != "sphere" && name != "mesh") continue;
    if (shape) return std::unexpected(geometry->located("more than one shape"));
    shape.emplace(*child);
  }
  if (!shape) return std::unexpected(geometry->located("expected one of <box>, <cylinder>, <capsule>, <sphere>, <mesh>"));
  return read_shape(*shape, label);
}

/// "<{kind}> `{name}` of link `{link}`", or "<{kind}> {index} of link `{link}`" when unnamed.
std::string geometry_label(std::string_view kind, const std::optional<std::string>& name, std::size_t index,
                           std::string_view link) {
  // An empty but present name still counts as a name; the index is used only when the attribute is
  // absent.
  if (name) return fmt::format("<{}> `{}` of link `{}`", kind, *name, link);
  return fmt::format("<{}> {} of link `{}`", kind, index, link);
}

// With `name_required` false, a missing name becomes the empty string. A material that gives just
// a name leaves colour and texture unset, and no other material is searched for them.
Read<Material> read_material(const ElementReader& element, bool name_required) {
  Material material;
  auto name = name_required ? element.required("name") : element.attribute_or("name", "");
  if (!name) return std::unexpected(name.error());
  material.name = std::move(*name);
  if (const auto color = element.child("color")) {
    auto rgba = color->optional_vector<4>("rgba");
    if (!rgba) return std::unexpected(rgba.error());
    // Leaving out <color> is fine, but a <color> without `rgba` is an error, so a set colour
    // always has its four numbers.
    if (!*rgba) return std::unexpected(color->located("missing attribute `rgba`"));
    material.color = **rgba;
  }
  if (const auto texture = element.child("texture")) {
    auto filename = texture->required("filename");
    if (!filename) return std::unexpected(filename.error());
    material.texture = std::move(*filename);
  }
  return material;
}

// Keeps an absent name distinct from an empty one, which `geometry_label` relies on.
Read<std::optional<std::string>> optional_name(const ElementReader& element) { return element.attribute("name"); }

// The name is read first because later errors in the link quote it.
Read<Link> read_link(const ElementReader& element) {
  Link link;
  auto name = element.required("name");
  if (!name) return std::unexpected(name.error());
  link.name = std::move(*name);
  link.line = element.element().line;
  auto inertial = read_inertial(element, link.name);
  if (!inertial) return std::unexpected(inertial.error());
  link.inertial = *inertial;
  for (const auto& visual_element : element.children("visual")) {
    Visual visual;
    // Taken before the push, so it is the element's zero-based position among the link's visuals:
    // the first unnamed one is reported as "<visual> 0 of link `arm`".
    const std::size_t index = link.visuals.size();
    auto visual_name = optional_name(visual_element);
    if (!visual_name) return std::unexpected(visual_name.error());
    visual.name = std::move(*visual_name);
    auto origin = read_origin(visual_element);
    if (!origin) return std::unexpected(origin.error());
    visual.origin = *origin;
    auto geometry = read_geometry(visual_element, geometry_label("visual", visual.name, index, link.name));
    if (!geometry) return std::unexpected(geometry.error());
    visual.geometry = std::move(*geometry);
    if (const auto material = visual_element.child("material")) {
      auto read = read_material(*material, false);
      if (!read) return std::unexpected(read.error());
      visual.material = std::move(*read);
    }
    link.visuals.push_back(std::move(visual));
  }
  // Collisions are counted separately from visuals, so their indices start at 0 again. A
  // <material> inside one is not read.
  for (const auto& collision_element : element.children("collision")) {
    Collision collision;
    const std::size_t index = link.collisions.size();
    auto collision_name = optional_name(collision_element);
    if (!collision_name) return std::unexpected(collision_name.error());
    collision.name = std::move(*collision_name);
    auto origin = read_origin(collision_element);
    if (!origin) return std::unexpected(origin.error());
    collision.origin = *origin;
    auto geometry = read_geometry(collision_element, geometry_label("collision", collision.name, index, link.name));
    if (!geometry) return std::unexpected(geometry.error());
    collision.geometry = std::move(*geometry);
    link.collisions.push_back(std::move(collision));
  }
  return link;
}

// Words must match exactly, case included: "Revolute" is an unknown type.
Read<JointType> read_joint_type(const ElementReader& element) {
  auto type = element.required("type");
  if (!type) return std::unexpected(type.error());
  static constexpr std::pair<const char*, JointType> kinds[] = {
      {"revolute", JointType::Revolute}, {"continuous", JointType::Continuous}, {"prismatic", JointType::Prismatic},
      {"fixed", JointType::Fixed},       {"floating", JointType::Floating},     {"planar", JointType::Planar},
      {"spherical", JointType::Spherical}};
  for (const auto& [word, kind] : kinds) {
    if (*type == word) return kind;
  }
  return std::unexpected(element.located(fmt::format("unknown joint type `{}`", *type)));
}

// `which` is both the child element to find and the name shown when it is missing. The returned
// link name may belong to no link; that is not checked at this point.
Read<std::string> link_reference(const ElementReader& joint, std::string_view which) {
  const auto reference = joint.child(which);
  if (!reference) return std::unexpected(joint.located(fmt::format("missing element <{}>", which)));
  return reference->required("link");
}

// Requires a name, a type, a parent and a child; the other elements are optional and leave the
// `Joint` defaults in place when absent.
Read<Joint> read_joint(const ElementReader& element) {
  Joint joint;
  auto name = element.required("name");
  if (!name) return std::unexpected(name.error());
  joint.name = std::move(*name);
  joint.line = element.element().line;
  auto type = read_joint_type(element);
  if (!type) return std::unexpected(type.error());
  joint.type = *type;
  auto origin = read_origin(element);
  if (!origin) return std::unexpected(origin.error());
  joint.origin = *origin;
  auto parent = link_reference(element, "parent");
  if (!parent) return std::unexpected(parent.error());
  joint.parent = std::move(*parent);
  auto child = link_reference(element, "child");
  if (!child) return std::unexpected(child.error());
  joint.child = std::move(*child);
  if (const auto axis = element.child("axis")) {
    // An <axis> without `xyz` means the x axis, 1 0 0.
    auto xyz = axis->vector_or<3>("xyz", Eigen::Vector3d::UnitX());
    if (!xyz) return std::unexpected(xyz.error());
    joint.axis = *xyz;
  }
  if (const auto limit = element.child("limit")) {
    // Parallel arrays again, so their order must agree. An attribute missing from a present
    // <limit> reads as 0: <limit upper="1"/> gives lower, effort and velocity 0.
    double* values[] = {&joint.limit.lower, &joint.limit.upper, &joint.limit.effort, &joint.limit.velocity};
    const char* names[] = {"lower", "upper", "effort", "velocity"};
    for (int i = 0; i < 4; ++i) {
      auto value = float_number(*limit, names[i], 0.0);
      if (!value) return std::unexpected(value.error());
      *values[i] = *value;
    }
  }
  if (const auto dynamics = element.child("dynamics")) {
    auto damping = float_number(*dynamics, "damping", 0.0);
    if (!damping) return std::unexpected(damping.error());
    auto friction = float_number(*dynamics, "friction", 0.0);
    if (!friction) return std::unexpected(friction.error());
    joint.dynamics = Dynamics{*damping, *friction};
  }
  if (const auto calibration = element.child("calibration")) {
    // Both values stay optional, so a missing `rising` can be told from one written as 0.
    auto rising = calibration->optional_number("rising");
    if (!rising) return std::unexpected(rising.error());
    auto falling = calibration->optional_number("falling");
    if (!falling) return std::unexpected(falling.error());
    joint.calibration = Calibration{*rising, *falling};
  }
  if (const auto mimic = element.child("mimic")) {
    auto target = mimic->required("joint");
    if (!target) return std::unexpected(target.error());
    // The defaults, multiplier 1 and offset 0, are the neutral ones for a linear relation: the
    // target's value is taken unchanged.
    auto multiplier = float_number(*mimic, "multiplier", 1.0);
    if (!multiplier) return std::unexpected(multiplier.error());
    auto offset = float_number(*mimic, "offset", 0.0);
    if (!offset) return std::unexpected(offset.error());
    joint.mimic = Mimic{std::move(*target), *multiplier, *offset};
  }
  if (const auto safety = element.child("safety_controller")) {
    // Filled as a local through the pointers below and copied into the joint after the four values
    // have been read.
    SafetyController controller;
    double* values[] = {&controller.soft_lower_limit, &controller.soft_upper_limit, &controller.k_position,
                        &controller.k_velocity};
    const char* names[] = {"soft_lower_limit", "soft_upper_limit", "k_position", "k_velocity"};
    for (int i = 0; i < 4; ++i) {
      auto value = safety->number_or(names[i], 0.0);
      if (!value) return std::unexpected(value.error());
      *values[i] = *value;
    }
    joint.safety_controller = controller;
  }
  return joint;
}

// Shared by transmission joints and actuators. None present gives an empty list; order and
// duplicates are kept.
Read<std::vector<std::string>> hardware_interfaces(const ElementReader& element) {
  std::vector<std::string> interfaces;
  for (const auto& entry : element.children("hardwareInterface")) {
    auto text = entry.text();
    if (!text) return std::unexpected(text.error());
    interfaces.push_back(std::move(*text));
  }
  return interfaces;
}

// More lenient than links and joints: a missing name, here or on an inner joint or actuator,
// becomes the empty string.
Read<Transmission> read_transmission(const ElementReader& element) {
  Transmission transmission;
  auto name = element.attribute_or("name", "");
  if (!name) return std::unexpected(name.error());
  transmission.name = std::move(*name);
  transmission.line = element.element().line;
  if (const auto type = element.child("type")) {
    auto text = type->text();
    if (!text) return std::unexpected(text.error());
    transmission.type = std::move(*text);
  }
  for (const auto& joint_element : element.children("joint")) {
    TransmissionJoint joint;
    auto joint_name = joint_element.attribute_or("name", "");
    if (!joint_name) return std::unexpected(joint_name.error());
    joint.name = std::move(*joint_name);
    auto interfaces = hardware_interfaces(joint_element);
    if (!interfaces) return std::unexpected(interfaces.error());
    joint.hardware_interfaces = std::move(*interfaces);
    transmission.joints.push_back(std::move(joint));
  }
  for (const auto& actuator_element : element.children("actuator")) {
    TransmissionActuator actuator;
    auto actuator_name = actuator_element.attribute_or("name", "");
    if (!actuator_name) return std::unexpected(actuator_name.error());
    actuator.name = std::move(*actuator_name);
    auto interfaces = hardware_interfaces(actuator_element);
    if (!interfaces) return std::unexpected(interfaces.error());
    actuator.hardware_interfaces = std::move(*interfaces);
    if (const auto reduction = actuator_element.child("mechanicalReduction")) {
      auto text = reduction->text();
      if (!text) return std::unexpected(text.error());
      // The number is element text, not an attribute, so it is parsed directly. `parse_number`
      // knows no element, and `located` adds the name and line to its error.
      const Read<double> value = read::parse_number(*text);
      if (!value) return std::unexpected(reduction->located(value.error()));
      actuator.mechanical_reduction = *value;
    }
    transmission.actuators.push_back(std::move(actuator));
  }
  return transmission;
}

}  // namespace

// The readers below point into `document`, so it has to stay alive until the walk is done.
std::expected<Robot, std::string> read_urdf(std::string_view text) {
  auto document = mjcf_parser::xml::parse_document(text);
  if (!document) return std::unexpected(document.error().message());
  const auto* root_element = document->root();
  if (!root_element) return std::unexpected(std::string("no root element; expected <robot>"));
  const ElementReader root(*root_element);
  // Checked before anything else is read, so another kind of XML file is reported by its root
  // element and not by a missing attribute.
  if (root_element->name != "robot") {
    return std::unexpected(root.located(fmt::format("unexpected root element `{}`; expected <robot>", root_element->name)));
  }
  Robot robot;
  auto name = root.required("name");
  if (!name) return std::unexpected(name.error());
  robot.name = std::move(*name);
  // One pass in document order, sorted into a list per kind. A joint may come before its links,
  // since names are not resolved here. Unknown elements are skipped, so a misspelt <lnk> raises no
  // error in this loop.
  for (const auto& node : root_element->children) {
    const auto* child = node.element();
    if (!child) continue;
    const ElementReader element(*child);
    if (child->name == "link") {
      auto link = read_link(element);
      if (!link) return std::unexpected(link.error());
      robot.links.push_back(std::move(*link));
    } else if (child->name == "joint") {
      auto joint = read_joint(element);
      if (!joint) return std::unexpected(joint.error());
      robot.joints.push_back(std::move(*joint));
    } else if (child->name == "material") {
      // A material directly under <robot> must have a name, while one inside <visual> may go
      // without.
      auto material = read_material(element, true);
      if (!material) return std::unexpected(material.error());
      robot.materials.push_back(std::move(*material));
    } else if (child->name == "transmission") {
      auto transmission = read_transmission(element);
      if (!transmission) return std::unexpected(transmission.error());
      robot.transmissions.push_back(std::move(*transmission));
    }
  }
  return robot;
}

}  // namespace urdf2vsd::urdf

#include "velkora_usd_scene/transform/xform_op.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "usd/value_type.hpp"
#include "velkora_usd_scene/attribute_readers.hpp"
#include "velkora_usd_scene/transform/any_xformable.hpp"
#include "velkora_usd_scene/transform/xform_op_errors.hpp"

namespace velkora_usd_scene::transform {
namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

enum class Shape { Scalar, Vector3, Quaternion, Matrix };

struct KindShape {
  std::string_view kind;
  Shape shape;
};

constexpr std::array kKinds{
    KindShape{"translate", Shape::Vector3},   KindShape{"translateX", Shape::Scalar},
    KindShape{"translateY", Shape::Scalar},   KindShape{"translateZ", Shape::Scalar},
    KindShape{"scale", Shape::Vector3},       KindShape{"scaleX", Shape::Scalar},
    KindShape{"scaleY", Shape::Scalar},       KindShape{"scaleZ", Shape::Scalar},
    KindShape{"rotateX", Shape::Scalar},      KindShape{"rotateY", Shape::Scalar},
    KindShape{"rotateZ", Shape::Scalar},      KindShape{"rotateXYZ", Shape::Vector3},
    KindShape{"rotateXZY", Shape::Vector3},   KindShape{"rotateYXZ", Shape::Vector3},
    KindShape{"rotateYZX", Shape::Vector3},   KindShape{"rotateZXY", Shape::Vector3},
    KindShape{"rotateZYX", Shape::Vector3},   KindShape{"orient", Shape::Quaternion},
    KindShape{"transform", Shape::Matrix},
};

std::optional<Shape> shape_of(std::string_view kind) {
  for (const KindShape& entry : kKinds) {
    if (entry.kind == kind) return entry.shape;
  }
  return std::nullopt;
}

std::string_view expected_text(Shape shape) {
  switch (shape) {
    case Shape::Scalar: return "numeric scalar";
    case Shape::Vector3: return "3D numeric vector";
    case Shape::Quaternion: return "quaternion";
    case Shape::Matrix: return "4x4 double matrix";
  }
  return "";
}

/// The kind of an attribute name: without a leading "xformOp:", up to the first ':'.
std::string_view kind_of(std::string_view attribute) {
  constexpr std::string_view kNamespace = "xformOp:";
  if (attribute.starts_with(kNamespace)) attribute.remove_prefix(kNamespace.size());
  return attribute.substr(0, attribute.find(':'));
}

/// The value in the kind's shape; none when its type is not one the kind takes. Role
/// types count as their base type.
std::optional<XformOpValue> shaped_value(const usd::Value& value, Shape shape) {
  auto type = usd::find_value_type(value.type);
  if (!type || type->is_array) return std::nullopt;
  const auto* tuple = value.get<usd::Tuple>();
  if (tuple && tuple->components.size() != type->width) return std::nullopt;
  switch (shape) {
    case Shape::Scalar: {
      if (value.type == "timecode") return std::nullopt;
      if (const auto* number = value.get<double>()) return *number;
      bool is_signed = type->element == usd::ElementKind::Int || type->element == usd::ElementKind::Int64;
      if (const auto* integer = value.get<std::int64_t>(); integer && is_signed) return static_cast<double>(*integer);
      return std::nullopt;
    }
    case Shape::Vector3: {
      bool is_real = type->element == usd::ElementKind::Half || type->element == usd::ElementKind::Float ||
                     type->element == usd::ElementKind::Double;
      if (!tuple || !is_real || type->width != 3) return std::nullopt;
      return Eigen::Vector3d(tuple->components[0], tuple->components[1], tuple->components[2]);
    }
    case Shape::Quaternion: {
      auto quat = value_to_quat_wxyz(value);
      if (!quat) return std::nullopt;
      return *quat;
    }
    case Shape::Matrix: {
      if (!tuple || type->rows != 4) return std::nullopt;
      return Matrix4(Eigen::Map<const Matrix4>(tuple->components.data()));
    }
  }
  return std::nullopt;
}

Matrix4 translation(const Eigen::Vector3d& offset) {
  Matrix4 m = Matrix4::Identity();
  m.block<1, 3>(3, 0) = offset.transpose();
  return m;
}

Matrix4 scaling(const Eigen::Vector3d& factors) {
  Matrix4 m = Matrix4::Identity();
  m(0, 0) = factors.x();
  m(1, 1) = factors.y();
  m(2, 2) = factors.z();
  return m;
}

/// Rotation by `degrees` about axis 0 (X), 1 (Y) or 2 (Z), for row vectors:
///   Rx = (1, 0, 0), (0, c, s), (0, −s, c)
///   Ry = (c, 0, −s), (0, 1, 0), (s, 0, c)
///   Rz = (c, s, 0), (−s, c, 0), (0, 0, 1)
Matrix4 rotation(int axis, double degrees) {
  double angle = degrees * kDegreesToRadians;
  double c = std::cos(angle);
  double s = std::sin(angle);
  int a = (axis + 1) % 3;
  int b = (axis + 2) % 3;
  Matrix4 m = Matrix4::Identity();
  m(a, a) = c;
  m(a, b) = s;
  m(b, a) = -s;
  m(b, b) = c;
  return m;
}

/// rotateABC applies the rotation about A first: R_A · R_B · R_C, while the vector
/// always holds the X, Y and Z angles in that order.
Matrix4 euler_rotation(std::string_view axes, const Eigen::Vector3d& degrees) {
  Matrix4 m = Matrix4::Identity();
  for (char letter : axes) {
    int axis = letter - 'X';
    m = m * rotation(axis, degrees[axis]);
  }
  return m;
}

/// The rotation of a quaternion (w, x, y, z) as authored, not normalised:
///   (1−2(y²+z²), 2(xy+wz), 2(xz−wy)), (2(xy−wz), 1−2(x²+z²), 2(yz+wx)),
///   (2(xz+wy), 2(yz−wx), 1−2(x²+y²)).
Matrix4 orientation(const QuatWxyz& q) {
  auto [w, x, y, z] = q;
  Matrix4 m = Matrix4::Identity();
  m(0, 0) = 1.0 - 2.0 * (y * y + z * z);
  m(0, 1) = 2.0 * (x * y + w * z);
  m(0, 2) = 2.0 * (x * z - w * y);
  m(1, 0) = 2.0 * (x * y - w * z);
  m(1, 1) = 1.0 - 2.0 * (x * x + z * z);
  m(1, 2) = 2.0 * (y * z + w * x);
  m(2, 0) = 2.0 * (x * z + w * y);
  m(2, 1) = 2.0 * (y * z - w * x);
  m(2, 2) = 1.0 - 2.0 * (x * x + y * y);
  return m;
}

/// `value` on the axis named by the letter X, Y or Z, `others` on the other two.
Eigen::Vector3d axis_vector(char letter, double value, double others) {
  Eigen::Vector3d v = Eigen::Vector3d::Constant(others);
  v[letter - 'X'] = value;
  return v;
}

}  // namespace

Matrix4 LoadedXformOp::matrix() const {
  if (!value) return Matrix4::Identity();
  if (const auto* v = std::get_if<Eigen::Vector3d>(&*value)) {
    if (kind == "translate") return translation(*v);
    if (kind == "scale") return scaling(*v);
    return euler_rotation(std::string_view(kind).substr(6), *v);
  }
  if (const auto* q = std::get_if<QuatWxyz>(&*value)) return orientation(*q);
  if (const auto* m = std::get_if<Matrix4>(&*value)) return *m;
  double scalar = std::get<double>(*value);
  char axis = kind.back();
  if (kind.starts_with("translate")) return translation(axis_vector(axis, scalar, 0.0));
  if (kind.starts_with("scale")) return scaling(axis_vector(axis, scalar, 1.0));
  return rotation(axis - 'X', scalar);
}

std::expected<LoadedXformOp, MessageError> load_default_xform_op(const AnyXformable& xformable,
                                                                 std::string_view entry) {
  LoadedXformOp op;
  std::string_view attribute_name = entry;
  if (attribute_name.starts_with(kInvertPrefix)) {
    op.inverse = true;
    attribute_name.remove_prefix(kInvertPrefix.size());
  }
  op.kind = kind_of(attribute_name);
  UsdAttribute attribute = xformable.attribute(std::string(attribute_name));
  std::optional<std::string> authored_type = attribute.type_name();

  auto shape = shape_of(op.kind);
  if (!shape) return std::unexpected(invalid_xform_op_kind(xformable.path(), entry, op.kind, authored_type));

  std::optional<usd::Value> value = attribute.value();
  if (!value) {
    if (attribute.time_sample_count().value_or(0) > 0)
      return std::unexpected(time_sampled_xform_op(xformable.path(), attribute_name));
    return op;
  }
  // A transform has no use for NaN or an infinity: refused where it is written.
  if (auto finite = finite_value(attribute, *value); !finite) return std::unexpected(finite.error());
  op.value = shaped_value(*value, *shape);
  if (!op.value)
    return std::unexpected(invalid_xform_op_value(xformable.path(), entry, op.kind, expected_text(*shape),
                                                  authored_type.value_or(value->type)));
  return op;
}

std::optional<QuatWxyz> value_to_quat_wxyz(const usd::Value& value) {
  bool is_quaternion = value.type == "quath" || value.type == "quatf" || value.type == "quatd";
  const auto* tuple = value.get<usd::Tuple>();
  if (!is_quaternion || !tuple || tuple->components.size() != 4) return std::nullopt;
  const auto& c = tuple->components;
  return QuatWxyz{c[0], c[1], c[2], c[3]};
}

}  // namespace velkora_usd_scene::transform

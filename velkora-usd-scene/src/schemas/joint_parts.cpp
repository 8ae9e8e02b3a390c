// The pieces of a joint read that have rules of their own: axis tokens, body
// relationships, and the drive and limit instances.

#include <fmt/format.h>

#include "tarven_utils/text.hpp"
#include "velkora_usd_scene/schemas/joint.hpp"

namespace velkora_usd_scene {
namespace {

/// The instances of a multiple-apply schema; an empty instance name is an error.
template <class R>
std::expected<std::vector<R>, MessageError> read_named_instances(const UsdStage& stage, std::string_view prim_path) {
  // The type R supplies both halves: its nested view lists the instances on the prim, and its
  // static reader turns one view into a record. One failing instance fails the whole read, so
  // callers never get a partial list.
  auto views = R::View::get_all(stage, prim_path);
  if (!views) return std::unexpected(views.error());
  std::vector<R> records;
  for (const auto& view : *views) {
    // Checked before the record is read because the name becomes part of the attribute names: an
    // empty one would give a drive the prefix "drive::physics:".
    if (view.instance_name.empty())
      return std::unexpected(MessageError{fmt::format("multiple-apply API schema {}: on prim {} has empty instance name",
                                                      R::View::schema_name, view.prim_path())});
    auto record = R::read_api_schema_instance_view(view);
    if (!record) return std::unexpected(record.error());
    records.push_back(std::move(*record));
  }
  return records;
}

/// A number of a drive or limit instance: its name after the instance's prefix, its field,
/// and whether an infinity means something there (no limit, no force bound).
template <class R>
struct InstanceNumber {
  // Appended to the prefix as is, so the prefix has to end in a colon: "drive:angular:physics:"
  // plus "maxForce" looks up "drive:angular:physics:maxForce".
  const char* suffix;
  // A pointer to member, which lets one loop fill records of different types as long as the field
  // is an optional double.
  std::optional<double> R::*field;
  Infinities infinities;
};

/// Reads each named number of `names` into the matching field, stopping at the first error.
template <class R, std::size_t N>
std::expected<void, MessageError> read_numbers(const UsdSchemaView& view, const std::string& prefix,
                                               const std::array<InstanceNumber<R>, N>& fields, R& record) {
  // Table order is read order, so it settles which error is returned when several numbers are bad.
  // Fields before the failing one are already written by then; both callers drop the record on
  // error.
  for (const auto& [suffix, field, infinities] : fields) {
    auto value = numeric_attribute(view.attribute(prefix + suffix), infinities);
    if (!value) return std::unexpected(value.error());
    // Copies the optional itself, so a number without a value stays absent instead of turning into
    // zero.
    record.*field = *value;
  }
  return {};
}

}  // namespace

std::expected<std::optional<UsdPhysicsAxis>, MessageError> axis_attribute(const UsdAttribute& attribute) {
  auto text = token_or_string_attribute(attribute);
  if (!text) return std::unexpected(text.error());
  // A missing value is not an error and no default axis is filled in, so the caller can tell it
  // from an authored X. The comparisons below are exact: a lower-case "x" is refused.
  if (!*text) return std::nullopt;
  if (**text == "X") return UsdPhysicsAxis::X;
  if (**text == "Y") return UsdPhysicsAxis::Y;
  if (**text == "Z") return UsdPhysicsAxis::Z;
  return std::unexpected(MessageError{fmt::format("invalid physics joint axis {} on {}; expected X, Y, or Z",
                                                  tarven_utils::text::debug(**text), attribute.path())});
}

std::expected<std::optional<std::string>, MessageError> optional_relationship_target(const UsdSchemaView& view,
                                                                                     const std::string& name) {
  std::vector<std::string> targets = view.relationship_targets(name);
  if (targets.empty()) return std::nullopt;
  // No target gives an absent result and one gives its path. Two or more are an error carrying the
  // count, so the order of the targets never decides which one is used.
  if (targets.size() > 1)
    return std::unexpected(MessageError{fmt::format("joint relationship {}.{} has {} targets; expected zero or one",
                                                    view.prim_path(), name, targets.size())});
  return std::move(targets.front());
}

std::expected<UsdPhysicsDriveApi, MessageError> UsdPhysicsDriveApi::read_api_schema_instance_view(const View& view) {
  UsdPhysicsDriveApi drive{.instance = view.instance_name};
  std::string prefix = fmt::format("drive:{}:physics:", view.instance_name);
  auto type = token_or_string_attribute(view.attribute(prefix + "type"));
  if (!type) return std::unexpected(type.error());
  // Kept as whatever text was read: unlike the axis token, it is not compared with a list of
  // accepted values here.
  drive.drive_type = std::move(*type);
  // The force bound alone may be infinite; an infinite target, damping or stiffness fails the
  // whole drive.
  constexpr std::array<InstanceNumber<UsdPhysicsDriveApi>, 5> numbers{{
      {"maxForce", &UsdPhysicsDriveApi::max_force, Infinities::Kept},
      {"targetPosition", &UsdPhysicsDriveApi::target_position, Infinities::Refused},
      {"targetVelocity", &UsdPhysicsDriveApi::target_velocity, Infinities::Refused},
      {"damping", &UsdPhysicsDriveApi::damping, Infinities::Refused},
      {"stiffness", &UsdPhysicsDriveApi::stiffness, Infinities::Refused},
  }};
  auto read = read_numbers(view, prefix, numbers, drive);
  if (!read) return std::unexpected(read.error());
  return drive;
}

std::expected<UsdPhysicsLimitApi, MessageError> UsdPhysicsLimitApi::read_api_schema_instance_view(const View& view) {
  UsdPhysicsLimitApi limit{.instance = view.instance_name};
  // Both ends keep infinities, so a limit can be open on one side or on both, for example low at
  // -inf with high at 45.
  constexpr std::array<InstanceNumber<UsdPhysicsLimitApi>, 2> numbers{{
      {"low", &UsdPhysicsLimitApi::low, Infinities::Kept},
      {"high", &UsdPhysicsLimitApi::high, Infinities::Kept},
  }};
  auto read = read_numbers(view, fmt::format("limit:{}:physics:", view.instance_name), numbers, limit);
  if (!read) return std::unexpected(read.error());
  return limit;
}

std::expected<std::vector<UsdPhysicsDriveApi>, MessageError> read_drive_apis(const UsdStage& stage,
                                                                             std::string_view prim_path) {
  return read_named_instances<UsdPhysicsDriveApi>(stage, prim_path);
}

std::expected<std::vector<UsdPhysicsLimitApi>, MessageError> read_limit_apis(const UsdStage& stage,
                                                                             std::string_view prim_path) {
  return read_named_instances<UsdPhysicsLimitApi>(stage, prim_path);
}

}  // namespace velkora_usd_scene

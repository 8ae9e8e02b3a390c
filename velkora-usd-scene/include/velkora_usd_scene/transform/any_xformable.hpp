#pragma once

// A prim seen as transformable: its "xformOpOrder" and the operation attributes it names
// give its local-to-parent transform from the default values alone.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "usd/stage.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/transform/usd_transform.hpp"
#include "velkora_usd_scene/usd_attribute.hpp"

namespace velkora_usd_scene::transform {

class AnyXformable {
 public:
  AnyXformable(std::shared_ptr<const usd::Stage> stage, const usd::Prim& prim);

  std::string_view path() const { return prim_->path; }
  UsdAttribute attribute(std::string name) const;

  /// Whether any entry of "xformOpOrder" is "!resetXformStack!".
  std::expected<bool, MessageError> has_reset_xform_stack() const;

  /// M(n−1) · … · M(0) over the entries after the last reset token, so that the last
  /// listed operation acts first on a point; an operation directly next to its own
  /// inverse cancels out (its later entry is still read and must be valid).
  std::expected<UsdTransform, MessageError> default_local_to_parent_transform() const;

 private:
  std::shared_ptr<const usd::Stage> stage_;
  const usd::Prim* prim_;

  /// The authored "xformOpOrder"; none when it is not authored.
  std::expected<std::optional<std::vector<std::string>>, MessageError> xform_op_order() const;
};

}  // namespace velkora_usd_scene::transform

#include "velkora_usd_scene/transform/any_xformable.hpp"

#include <algorithm>
#include <utility>

#include <Eigen/LU>
#include <fmt/format.h>

#include "velkora_usd_scene/transform/xform_op.hpp"
#include "velkora_usd_scene/transform/xform_op_errors.hpp"

namespace velkora_usd_scene::transform {
namespace {

/// Whether one entry is the other with "!invert!" in front.
bool is_inverse_pair(std::string_view a, std::string_view b) {
  auto inverts = [](std::string_view inverted, std::string_view plain) {
    return inverted.size() == kInvertPrefix.size() + plain.size() && inverted.starts_with(kInvertPrefix) &&
           inverted.substr(kInvertPrefix.size()) == plain;
  };
  return inverts(a, b) || inverts(b, a);
}

}  // namespace

AnyXformable::AnyXformable(std::shared_ptr<const usd::Stage> stage, const usd::Prim& prim)
    : stage_(std::move(stage)), prim_(&prim) {}

UsdAttribute AnyXformable::attribute(std::string name) const { return UsdAttribute(stage_, *prim_, std::move(name)); }

std::expected<std::optional<std::vector<std::string>>, MessageError> AnyXformable::xform_op_order() const {
  UsdAttribute order = attribute("xformOpOrder");
  std::optional<usd::Value> value = order.value();
  if (!value) return std::nullopt;
  const auto* tokens = value->get<std::vector<std::string>>();
  if (value->type != "token[]" || !tokens)
    return std::unexpected(
        MessageError{fmt::format("expected token[] xformOpOrder on `{}`, got {}", path(), value->render())});
  return *tokens;
}

std::expected<bool, MessageError> AnyXformable::has_reset_xform_stack() const {
  auto order = xform_op_order();
  if (!order) return std::unexpected(order.error());
  if (!*order) return false;
  return std::ranges::find(**order, kResetXformStack) != (*order)->end();
}

std::expected<UsdTransform, MessageError> AnyXformable::default_local_to_parent_transform() const {
  auto read = xform_op_order();
  if (!read) return std::unexpected(read.error());
  UsdTransform accumulated;
  if (!*read) return accumulated;
  const std::vector<std::string>& entries = **read;

  // Walk backwards multiplying on the right: A ← A · M(i).
  for (std::size_t i = entries.size(); i > 0;) {
    const std::string& entry = entries[i - 1];
    if (i >= 2 && is_inverse_pair(entry, entries[i - 2])) {
      if (auto loaded = load_default_xform_op(*this, entry); !loaded) return std::unexpected(loaded.error());
      i -= 2;
      continue;
    }
    if (entry == kResetXformStack) break;
    auto loaded = load_default_xform_op(*this, entry);
    if (!loaded) return std::unexpected(loaded.error());
    Matrix4 matrix = loaded->matrix();
    if (loaded->inverse) {
      Matrix4 inverse;
      double determinant = 0.0;
      bool invertible = false;
      matrix.computeInverseAndDetWithCheck(inverse, determinant, invertible, 0.0);
      if (!invertible) return std::unexpected(singular_xform_op(entry));
      matrix = inverse;
    }
    accumulated.matrix = accumulated.matrix * matrix;
    --i;
  }
  return accumulated;
}

}  // namespace velkora_usd_scene::transform

#include "velkora_usd_scene/schemas/mass.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tarven_utils/text.hpp"

namespace velkora_usd_scene {
namespace {

template <class T, class Keep>
std::optional<T> kept_if(const std::optional<T>& value, Keep keep) {
  return value && keep(*value) ? value : std::nullopt;
}

bool nonzero(double value) { return value != 0; }

template <std::size_t N>
bool not_all_zero(const std::array<double, N>& values) {
  return std::any_of(values.begin(), values.end(), nonzero);
}

bool all_finite(const std::array<double, 3>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

std::expected<UsdPhysicsMass, MessageError> UsdPhysicsMass::read_api_schema_view(const View& view,
                                                                                 UsdSchemaReadContext&) {
  auto mass = numeric_attribute(view.attribute("physics:mass"));
  if (!mass) return std::unexpected(mass.error());
  // Zero is the schema's "not authored"; anything else must be a usable mass, or the
  // density's mass would silently take its place.
  if (*mass && !(std::isfinite(**mass) && **mass >= 0)) {
    return std::unexpected(MessageError{fmt::format("physics:mass of {} must be finite and positive, got {}",
                                                    view.prim_path(), tarven_utils::text::display(**mass))});
  }
  auto density = numeric_attribute(view.attribute("physics:density"));
  if (!density) return std::unexpected(density.error());
  // Infinities are the schema's "not set" for the centre (its default is three of them);
  // an infinite inertia or axis is left absent where the body is built.
  auto center = vec3_attribute(view.attribute("physics:centerOfMass"), Infinities::Kept);
  if (!center) return std::unexpected(center.error());
  auto inertia = vec3_attribute(view.attribute("physics:diagonalInertia"), Infinities::Kept);
  if (!inertia) return std::unexpected(inertia.error());
  auto axes = quat_attribute(view.attribute("physics:principalAxes"), Infinities::Kept);
  if (!axes) return std::unexpected(axes.error());
  return UsdPhysicsMass{kept_if(*mass, nonzero), kept_if(*density, nonzero), kept_if(*center, all_finite),
                        kept_if(*inertia, not_all_zero<3>), kept_if(*axes, not_all_zero<4>)};
}

}  // namespace velkora_usd_scene

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_hl::model::collider {

/// Per-world half-sizes of the user geometries, with a version that every write
/// increments so that readers can tell that sizes changed.
class GeomSizes final : public tarvensim_core::anyset::Storable<GeomSizes, tarvensim_core::plugin::AnyData> {
public:
  GeomSizes() = default;
  /// The `size` of every named geometry, in user order; version 0.
  explicit GeomSizes(const apparent::ApparentModel& apparent);

  std::vector<std::array<float, 3>> sizes;
  std::uint64_t version = 0;
};

}  // namespace tarvensim_hl::model::collider

TARVEN_TYPE_NAME(tarvensim_hl::model::collider::GeomSizes, "tarvensim_hl::model::collider::GeomSizes");

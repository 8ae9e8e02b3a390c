#pragma once

#include <cstdint>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"

namespace tarvensim_core::pipeline::forward {

/// Every degree of freedom's axis in world coordinates, referred to the world
/// origin: floats 6k … 6k+5 are degree of freedom k's axis as a motion vector
/// (angular; linear). Created empty by the first `ComputeDofWorldAxes` of a world
/// and sized by `compute_world_dof_axes`.
class DofWorldAxes final : public anyset::Storable<DofWorldAxes, plugin::AnyData> {
public:
  using MotionVector = velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Motion>;

  /// Degree of freedom `dof`'s world axis. A degree of freedom outside the record
  /// faults.
  MotionVector axis(std::uint64_t dof) const;

  /// 6 floats per degree of freedom.
  std::vector<float> axes;
};

}  // namespace tarvensim_core::pipeline::forward

TARVEN_TYPE_NAME(tarvensim_core::pipeline::forward::DofWorldAxes, "tarvensim_core::pipeline::forward::DofWorldAxes");

#pragma once

#include <cstdint>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::data::kinematics {

/// World-to-body transforms: one per link, then one per mocap body (mocap k at
/// number of links + k). An entry's `rotation` maps world coordinates to body
/// coordinates; its `translation` is the body origin in world coordinates.
class GlobalTransforms final : public anyset::Storable<GlobalTransforms, plugin::AnyData> {
public:
  GlobalTransforms() = default;
  /// One identity per link, then each mocap's `pose`.
  explicit GlobalTransforms(const model::scene::LowPhyScene& scene);

  /// Truncates to `count` entries or appends identities up to `count`.
  void resize(std::uint64_t count);

  std::vector<velkora_math::spatial::transform::PluckerTransform> transforms;
};

}  // namespace tarvensim_core::data::kinematics

TARVEN_TYPE_NAME(tarvensim_core::data::kinematics::GlobalTransforms,
                 "tarvensim_core::data::kinematics::GlobalTransforms");

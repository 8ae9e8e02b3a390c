#pragma once

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_hl::model {

/// Axis-aligned box of the whole scene in its initial pose (for the viewer and the
/// camera set-up); the sites step widens it to every site.
class WorldBound final : public tarvensim_core::anyset::Storable<WorldBound, tarvensim_core::plugin::Module> {
public:
  WorldBound() = default;
  WorldBound(const Eigen::Vector3f& min, const Eigen::Vector3f& max) : min(min), max(max) {}

  Eigen::Vector3f min = Eigen::Vector3f::Zero();
  Eigen::Vector3f max = Eigen::Vector3f::Zero();

  /// Grows the box to contain p.
  void include(const Eigen::Vector3f& p) {
    min = min.cwiseMin(p);
    max = max.cwiseMax(p);
  }
};

}  // namespace tarvensim_hl::model

TARVEN_TYPE_NAME(tarvensim_hl::model::WorldBound, "tarvensim_hl::model::WorldBound");

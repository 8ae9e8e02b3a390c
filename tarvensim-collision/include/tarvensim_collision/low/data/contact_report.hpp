#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_collision::low::data {

/// What a world publishes of its contacts after a step; an absent field is a
/// report switched off (present and empty is a step without contacts).
class ContactReport final : public tarvensim_core::anyset::Storable<ContactReport, tarvensim_core::plugin::AnyData> {
public:
  /// (contact forces, contact torques).
  std::optional<std::pair<std::vector<Eigen::Vector3f>, std::vector<Eigen::Vector3f>>> forces;
  std::optional<ColliderToContactMap> contacting;
};

}  // namespace tarvensim_collision::low::data

TARVEN_TYPE_NAME(tarvensim_collision::low::data::ContactReport, "tarvensim_collision::low::data::ContactReport");

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/link/link.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_collision::low::model {

/// The nearest ancestor with inertia of every link (links without inertia are
/// passed over), none for the world link. The collision filter asks for it on
/// every candidate pair, and it depends on the link tree only, so it is worked
/// out once per model.
class InertialParents final
    : public tarvensim_core::anyset::Storable<InertialParents, tarvensim_core::plugin::Module> {
public:
  /// One entry per link, in link order.
  std::vector<std::optional<std::uint64_t>> parents;
};

/// The table above for `links`; faults on a parent index outside `links`.
InertialParents inertial_parents(std::span<const tarvensim_core::model::link::Link> links);

}  // namespace tarvensim_collision::low::model

TARVEN_TYPE_NAME(tarvensim_collision::low::model::InertialParents, "tarvensim_collision::low::model::InertialParents");

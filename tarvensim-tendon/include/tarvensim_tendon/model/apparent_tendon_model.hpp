#pragma once

// Tendons by name, as the scene names them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_tendon::model {

struct ApparentTendon {
  std::optional<std::string> name;
  /// Index in `TendonModel::dof_tendons`.
  std::uint64_t tendon_index = 0;

  friend bool operator==(const ApparentTendon&, const ApparentTendon&) = default;
};

/// One entry per scene tendon in order, and the named ones by name.
class ApparentTendonModel final
    : public tarvensim_core::anyset::Storable<ApparentTendonModel, tarvensim_core::plugin::Module> {
public:
  std::vector<ApparentTendon> tendons;
  /// Name → position in `tendons`.
  std::map<std::string, std::uint64_t> name_to_index;
};

}  // namespace tarvensim_tendon::model

TARVEN_TYPE_NAME(tarvensim_tendon::model::ApparentTendonModel, "tarvensim_tendon::model::ApparentTendonModel");

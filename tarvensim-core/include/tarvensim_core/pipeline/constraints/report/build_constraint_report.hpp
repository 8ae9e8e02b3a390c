#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_core::pipeline::constraints {

/// The rows each constraint plug-in added in the world's last step, by plug-in
/// name (plug-ins sharing a name share an entry, the later count winning); only
/// non-zero counts are entered.
class BuildConstraintReport final : public anyset::Storable<BuildConstraintReport, tarvensim_core::plugin::AnyData> {
public:
  std::map<std::string, std::uint64_t> equality_rows;
  std::map<std::string, std::uint64_t> unilateral_rows;
};

}  // namespace tarvensim_core::pipeline::constraints

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::BuildConstraintReport,
                 "tarvensim_core::pipeline::constraints::BuildConstraintReport");

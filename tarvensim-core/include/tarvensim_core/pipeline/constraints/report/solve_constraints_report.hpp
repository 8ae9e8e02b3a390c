#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/solve_report.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_core::pipeline::constraints {

/// The world's record of its last constraint solve: per island the solver's
/// record (with its articulations' link ranges and count) and the statistics over
/// all islands. Created on first use while reports are on.
class SolveConstraintsReport final : public anyset::Storable<SolveConstraintsReport, tarvensim_core::plugin::AnyData> {
public:
  algorithm::impulse_method::SolveReport report;
};

}  // namespace tarvensim_core::pipeline::constraints

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::SolveConstraintsReport,
                 "tarvensim_core::pipeline::constraints::SolveConstraintsReport");

#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::pipeline::constraints {

/// The switch of the constraint reports: while it is off, the worlds hold
/// neither `BuildConstraintReport` nor `SolveConstraintsReport`.
class ConstraintsReportModel final : public anyset::Storable<ConstraintsReportModel, tarvensim_core::plugin::Module> {
public:
  bool enabled = false;
};

}  // namespace tarvensim_core::pipeline::constraints

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::ConstraintsReportModel,
                 "tarvensim_core::pipeline::constraints::ConstraintsReportModel");

#pragma once

// After each `PanicEvent`: the links of the first simulated world whose DOF velocities
// are NaN or huge, shown in the closable window "Panic Analysis".

#include "app_framework/app/app.hpp"
#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::analyzer {

class PanicAnalyzerPlugin final : public app_framework::app::Plugin {
public:
  /// The observer of `PanicEvent`, the report resource (none) unless present, and the
  /// window in the primary GUI pass.
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::analyzer

TARVEN_TYPE_NAME(tarvenapp::analyzer::PanicAnalyzerPlugin, "tarvenapp::analyzer::PanicAnalyzerPlugin");

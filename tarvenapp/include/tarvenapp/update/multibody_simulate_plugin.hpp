#pragma once

// The simulation frame: the schedules `MultibodyUpdate` and `PostMultibodyUpdate` after
// `Update`; in `MultibodyUpdate` the tick of `TarvenSim` (only while the editor plays
// and is not paused, always without an editor), one forward-kinematics pass when joint
// values were edited, and the copy of link and camera poses onto the visuals; the
// observers of the editor's pause, single-step and play-state events.

#include "app_framework/app/app.hpp"
#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::update {

class MultibodySimulatePlugin final : public app_framework::app::Plugin {
public:
  /// Faults with "Expected Update to exist" when the frame order lacks `Update`.
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::update

TARVEN_TYPE_NAME(tarvenapp::update::MultibodySimulatePlugin, "tarvenapp::update::MultibodySimulatePlugin");

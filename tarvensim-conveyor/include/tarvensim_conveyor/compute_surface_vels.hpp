#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_conveyor {

/// After the narrow phase: the surface velocities of the step's conveyor
/// contacts (`LowConveyors::build_surface_vels`), for the contact rows of the
/// same step. Nothing without a `ConveyorModel` or before the thread has
/// contact pipeline data.
struct ComputeSurfaceVels {
  void run(const tarvensim_core::pipeline::StepContext& ctx) const;
};

}  // namespace tarvensim_conveyor

TARVEN_TYPE_NAME(tarvensim_conveyor::ComputeSurfaceVels, "tarvensim_conveyor::ComputeSurfaceVels");

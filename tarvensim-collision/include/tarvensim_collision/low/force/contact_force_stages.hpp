#pragma once

// After the solve: contact impulses as forces, and what a world publishes of them.

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_collision::low::force {

/// Per active contact, in world axes (s = λ / h for each of its rows):
///   contact_forces[i]  = Σ s·axis over the normal and friction rows — the force A exerts on B;
///   contact_torques[i] = Σ s·axis over the torsional and rolling rows — the torque B exerts on A.
/// Nothing without a `ContactModel`; both arrays empty when `need_contact_forces`
/// is off or the world has no `ContactData`. λ is the impulse the step's solve
/// handed back for the row (`row_impulses`); rows without one fault with
/// "Lambda for contact feature must exist".
void compute_contact_forces(const tarvensim_core::pipeline::StepContext& ctx);

struct ComputeContactForces {
  void run(const tarvensim_core::pipeline::StepContext& ctx) const { compute_contact_forces(ctx); }
};

/// Copies the step's forces and torques into the world's `ContactReport` while
/// `contact_forces` is on, and the collider-to-contacts map while
/// `contacting_geoms` is on; a report switched off (or contacts or constraints
/// disabled) leaves its field absent.
struct ContactReportStage {
  void run(const tarvensim_core::pipeline::StepContext& ctx) const { execute(ctx); }
  static void execute(const tarvensim_core::pipeline::StepContext& ctx);
};

}  // namespace tarvensim_collision::low::force

TARVEN_TYPE_NAME(tarvensim_collision::low::force::ComputeContactForces,
                 "tarvensim_collision::low::force::ComputeContactForces");
TARVEN_TYPE_NAME(tarvensim_collision::low::force::ContactReportStage,
                 "tarvensim_collision::low::force::ContactReportStage");

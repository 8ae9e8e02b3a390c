/*
 * Turns contact row impulses into one force and one torque per active contact, then publishes them
 * together with the contacting data. compute_contact_forces leaves its sums in ContactPipelineData
 * and ContactReportStage passes them on to ContactReport, so within a step the sums must be
 * computed before the stage runs. Results that are switched off are emptied rather than left over
 * from an earlier step.
 */
#include "tarvensim_collision/low/force/contact_force_stages.hpp"

#include <span>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/data/active_contacts.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_collision/low/data/contact_report.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_collision::low::force {

using data::ContactRowKind;

void compute_contact_forces(const tarvensim_core::pipeline::StepContext& ctx) {
  const auto* contact_model = ctx.model.store().try_get<model::ContactModel>();
  if (contact_model == nullptr) return;
  auto& pipeline = ctx.pipeline_data.ensure<data::ContactPipelineData>();
  auto& [forces, torques] = pipeline.forces;
  // Cleared before the flag and contact checks, so both early returns below leave empty lists
  // instead of old sums.
  forces.clear();
  torques.clear();
  if (!contact_model->report_flags.need_contact_forces) return;
  const auto* contacts = std::as_const(ctx.world).try_get<data::ContactData>();
  if (contacts == nullptr) return;
  const auto& set = contacts->set;
  // One zeroed entry per active contact, so a contact without rows reports zero and the loop can
  // add without checking for a first row.
  forces.assign(set.active_contacts.size(), Eigen::Vector3f::Zero());
  torques.assign(set.active_contacts.size(), Eigen::Vector3f::Zero());
  const float timestep =
      tarvensim_core::query::query<const tarvensim_core::model::options::Options&>(ctx.model.store()).timestep;
  // Spans: their lengths are read once, where the vectors' are worked out from their
  // ends (a division by the record size) at every row's checks.
  const std::span<const data::ActiveContact> actives = set.active_contacts;
  const std::span<const data::ContactRow> rows = pipeline.contact_rows;
  const std::span<const float> impulses = pipeline.row_impulses;
  // Taken after the assigns above, which may reallocate; a span made earlier could dangle.
  const std::span<Eigen::Vector3f> linear_sums = forces;
  const std::span<Eigen::Vector3f> angular_sums = torques;
  // Rows and impulses are parallel arrays, and impulses[r] below relies on their equal length.
  if (impulses.size() != rows.size()) tarven_utils::fault("Lambda for contact feature must exist");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const data::ContactRow& row = rows[r];
    if (row.active_index >= actives.size()) tarven_utils::fault("invalid active contact index");
    const data::ActiveContact& active = actives[row.active_index];
    const Eigen::Vector3f& axis = data::get_axis(active, row.local_axis, *contacts, pipeline);
    // Impulse over time is force: an impulse of 0.02 with a timestep of 0.01 adds 2 along the
    // axis.
    const float s = impulses[r] / timestep;
    // Normal and friction rows add to the force; a row of any other kind adds to the torque.
    const bool linear = row.kind == ContactRowKind::Normal || row.kind == ContactRowKind::Friction;
    (linear ? linear_sums : angular_sums)[row.active_index] += axis * s;
  }
}

void ContactReportStage::execute(const tarvensim_core::pipeline::StepContext& ctx) {
  using tarvensim_core::query::query;
  const auto& [contact_model, options] =
      query<const model::ContactModel&, const tarvensim_core::model::options::Options&>(ctx.model.store());
  const bool disabled = options.disable_constraints || options.disable_contacts;
  const bool report_forces = !disabled && contact_model.report_flags.contact_forces;
  const bool report_contacting = !disabled && contact_model.report_flags.contacting_geoms;
  // Looked up even when nothing is to be reported, so missing pipeline data is a fault in either
  // case.
  const auto* pipeline = ctx.pipeline_data.data.try_get<data::ContactPipelineData>();
  if (pipeline == nullptr) {
    tarven_utils::fault(
        fmt::format("Data not found: {}", tarven_utils::type_name<data::ContactPipelineData>()));
  }
  auto& report = query<data::ContactReport&>(ctx.world);
  if (report_forces) {
    report.forces.emplace(pipeline->forces.contact_forces, pipeline->forces.contact_torques);
  } else {
    // An empty optional tells a reader that forces are off, as distinct from a report that holds
    // no contacts.
    report.forces.reset();
  }
  if (report_contacting) {
    report.contacting = pipeline->contacting;
  } else {
    report.contacting.reset();
  }
}

}  // namespace tarvensim_collision::low::force

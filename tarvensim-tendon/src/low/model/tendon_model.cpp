/*
 * Sizes the per-world records of the tendons: lengths, velocities and the slots that carry solver
 * impulses from one step to the next.
 */
#include "tarvensim_tendon/low/model/tendon_model.hpp"

#include "tarvensim_tendon/low/data/tendon_data.hpp"

namespace tarvensim_tendon::low::model {

std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> TendonModel::on_require_data_plugins(
    const tarvensim_core::model::Model&) const {
  auto kinematics = std::make_unique<data::TendonKinematics>();
  kinematics->lengths.assign(dof_tendons.size(), 0.0f);
  kinematics->velocities.assign(dof_tendons.size(), 0.0f);
  auto rows = std::make_unique<data::TendonConstraintData>();
  // Limit slots pair with limit records, while friction slots are counted per tendon, so
  // push_frictions bounds its loop by the shorter list.
  rows->limit_rows.assign(tendon_limits.size(), {});
  rows->frictionloss_rows.assign(dof_tendons.size(), {});
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> records;
  records.push_back(std::move(kinematics));
  records.push_back(std::move(rows));
  return records;
}

}  // namespace tarvensim_tendon::low::model

/*
 * Sizes the row slots from the model, three per connect, six per weld and one per joint, and
 * copies the connect and weld active flags in model order.
 */
#include "tarvensim_equality/low/constraint/equality_constraint_data.hpp"

namespace tarvensim_equality::low::constraint {

EqualityConstraintData::EqualityConstraintData(const model::EqualityModel& model)
    : connect_rows(3 * model.equality_connects.size()),
      weld_rows(6 * model.equality_welds.size()),
      joint_rows(model.equality_joints.size()) {
  for (const auto& connect : model.equality_connects) connect_active.push_back(connect.active);
  for (const auto& weld : model.equality_welds) weld_active.push_back(weld.active);
}

}  // namespace tarvensim_equality::low::constraint

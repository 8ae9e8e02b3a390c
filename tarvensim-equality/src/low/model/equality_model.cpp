/*
 * Copies the equality records together with their on/off flag, and supplies the run-time data
 * built from them. Copying is spelled out by hand because enabled is an atomic, which has no copy
 * operations of its own.
 */
#include "tarvensim_equality/low/model/equality_model.hpp"

#include "tarvensim_equality/low/constraint/equality_constraint_data.hpp"

namespace tarvensim_equality::low::model {

EqualityModel::EqualityModel(const EqualityModel& other)
    : equality_connects(other.equality_connects),
      equality_welds(other.equality_welds),
      equality_joints(other.equality_joints),
      enabled(other.enabled.load()) {}

EqualityModel& EqualityModel::operator=(const EqualityModel& other) {
  equality_connects = other.equality_connects;
  equality_welds = other.equality_welds;
  equality_joints = other.equality_joints;
  enabled.store(other.enabled.load());
  return *this;
}

std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> EqualityModel::on_require_data_plugins(
    const tarvensim_core::model::Model&) const {
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> data;
  // Each call builds a new object from this model and hands its ownership to the caller.
  data.push_back(std::make_unique<constraint::EqualityConstraintData>(*this));
  return data;
}

}  // namespace tarvensim_equality::low::model

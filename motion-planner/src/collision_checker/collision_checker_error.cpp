#include "motion_planner/collision_checker/collision_checker_error.hpp"

#include <fmt/core.h>

#include "tarven_utils/text.hpp"

namespace motion_planner::collision_checker {

namespace {

using E = CollisionCheckerError;

std::string text(const E::ChainFromAnotherModel&) { return "link chain belongs to a different model"; }
std::string text(const E::SnapshotLengthMismatch& e) {
  return fmt::format("snapshot dof position length mismatch: expected {}, got {}", e.expected, e.got);
}
std::string text(const E::ChainLengthMismatch& e) {
  return fmt::format("chain dof position length mismatch: expected {}, got {}", e.expected, e.got);
}
std::string text(const E::NonFinitePosition& e) {
  return fmt::format("chain dof position at index {} is not finite: {}", e.index, tarven_utils::text::display(e.value));
}
std::string text(const E::BadResolution& e) {
  return fmt::format("motion resolution must be finite and positive: {}", tarven_utils::text::display(e.value));
}
std::string text(const E::ForeignState&) { return "collision state belongs to a different model shape"; }
std::string text(const E::UnknownBody& e) { return "unknown body name for collision exclusion: " + e.name; }
std::string text(const E::TooManyMotionSteps& e) {
  return fmt::format("motion needs {} interpolation steps, more than the limit of 1000000", e.steps);
}

}  // namespace

std::string CollisionCheckerError::message() const {
  return std::visit([](const auto& e) { return text(e); }, value);
}

}  // namespace motion_planner::collision_checker

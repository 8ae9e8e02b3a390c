#pragma once

// The error every planning operation returns as a value; its text is part of the
// interface.

#include <cstdint>
#include <string>
#include <variant>

namespace motion_planner::collision_checker {

struct CollisionCheckerError {
  /// "link chain belongs to a different model"
  struct ChainFromAnotherModel {};
  /// "snapshot dof position length mismatch: expected {}, got {}"
  struct SnapshotLengthMismatch {
    std::uint64_t expected;
    std::uint64_t got;
  };
  /// "chain dof position length mismatch: expected {}, got {}"
  struct ChainLengthMismatch {
    std::uint64_t expected;
    std::uint64_t got;
  };
  /// "chain dof position at index {} is not finite: {}"
  struct NonFinitePosition {
    std::uint64_t index;
    float value;
  };
  /// "motion resolution must be finite and positive: {}"
  struct BadResolution {
    float value;
  };
  /// "collision state belongs to a different model shape"
  struct ForeignState {};
  /// "unknown body name for collision exclusion: {}"
  struct UnknownBody {
    std::string name;
  };
  /// "motion needs {} interpolation steps, more than the limit of 1000000"
  struct TooManyMotionSteps {
    std::uint64_t steps;
  };

  std::variant<ChainFromAnotherModel, SnapshotLengthMismatch, ChainLengthMismatch, NonFinitePosition, BadResolution,
               ForeignState, UnknownBody, TooManyMotionSteps>
      value;

  std::string message() const;
};

}  // namespace motion_planner::collision_checker

#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_equality/low/model/equality_model.hpp"

namespace tarvensim_equality::low::constraint {

/// Memory of one equality row across steps.
struct EqualityRowSlot {
  /// The impulse solved for the row in the last step it was built: its warm start.
  float lambda = 0.0f;
  /// Whether the row went into the row buffer in the current step.
  bool pushed = false;
};

/// Per-world state of the equality constraints.
class EqualityConstraintData final
    : public tarvensim_core::anyset::Storable<EqualityConstraintData, tarvensim_core::plugin::AnyData> {
public:
  EqualityConstraintData() = default;
  /// Active flags copied from the model; 3 slots per connect, 6 per weld (translation
  /// x, y, z, rotation x, y, z), 1 per joint coupling.
  explicit EqualityConstraintData(const model::EqualityModel& model);

  std::vector<bool> connect_active;
  std::vector<bool> weld_active;
  std::vector<EqualityRowSlot> connect_rows;
  std::vector<EqualityRowSlot> weld_rows;
  std::vector<EqualityRowSlot> joint_rows;
};

}  // namespace tarvensim_equality::low::constraint

TARVEN_TYPE_NAME(tarvensim_equality::low::constraint::EqualityConstraintData,
                 "tarvensim_equality::low::constraint::EqualityConstraintData");

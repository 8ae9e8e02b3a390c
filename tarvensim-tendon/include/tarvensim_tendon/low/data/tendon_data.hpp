#pragma once

// Per-world tendon records: the lengths and velocities of the current step and
// the warm starts of the tendon rows.

#include <cstdint>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_tendon::low::data {

/// One length and one velocity per tendon, rewritten every step after forward
/// kinematics.
class TendonKinematics final
    : public tarvensim_core::anyset::Storable<TendonKinematics, tarvensim_core::plugin::AnyData> {
public:
  std::vector<float> lengths;
  std::vector<float> velocities;
};

/// The state of one potential row.
struct TendonRowSlot {
  /// Last solved impulse: the warm start of the next row.
  float lambda = 0.0f;
  /// Whether the row was pushed in the current step.
  bool pushed = false;

  friend bool operator==(const TendonRowSlot&, const TendonRowSlot&) = default;
};

class TendonConstraintData final
    : public tarvensim_core::anyset::Storable<TendonConstraintData, tarvensim_core::plugin::AnyData> {
public:
  /// One slot per `tendon_limits` entry.
  std::vector<TendonRowSlot> limit_rows;
  /// One slot per tendon; the friction-loss records use the first ones, in
  /// record order.
  std::vector<TendonRowSlot> frictionloss_rows;
};

}  // namespace tarvensim_tendon::low::data

TARVEN_TYPE_NAME(tarvensim_tendon::low::data::TendonKinematics, "tarvensim_tendon::low::data::TendonKinematics");
TARVEN_TYPE_NAME(tarvensim_tendon::low::data::TendonConstraintData,
                 "tarvensim_tendon::low::data::TendonConstraintData");

#pragma once

// Per world, the scans of the ray-cast sensors with a rotation rate while they are
// being cast: elapsed time of each current scan and the buffer the columns of a
// scan accumulate in until the scan is published.

#include <cstdint>
#include <optional>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_sensors::builtin::low::raycast {
class RaycastSensorBatch;
}  // namespace tarvensim_sensors::builtin::low::raycast

namespace tarvensim_sensors::low::data {

/// A rate sensor's part of the scratch buffer: the scan area [scan_start, scan_end)
/// (as many values as the sensor has) and behind it the overflow area
/// [overflow_start, overflow_end) for the first columns of the next scan.
struct ScanLayout {
  std::uint64_t scan_start = 0;
  std::uint64_t scan_end = 0;
  std::uint64_t overflow_start = 0;
  std::uint64_t overflow_end = 0;
  friend bool operator==(const ScanLayout&, const ScanLayout&) = default;
};

class LidarScanState final
    : public tarvensim_core::anyset::Storable<LidarScanState, tarvensim_core::plugin::AnyData> {
public:
  /// Zero elapsed times and cleared scan areas for the sensors of `batch` planned
  /// for time step `dt`; everything empty when no sensor has a rate.
  static LidarScanState make(const tarvensim_sensors::builtin::low::raycast::RaycastSensorBatch& batch, float dt);

  /// Per sensor, seconds since its current scan began.
  std::vector<float> elapsed;
  std::vector<float> scratch;
  /// Per sensor; present exactly for the sensors with a rate.
  std::vector<std::optional<ScanLayout>> layouts;
};

}  // namespace tarvensim_sensors::low::data

TARVEN_TYPE_NAME(tarvensim_sensors::low::data::LidarScanState, "tarvensim_sensors::low::data::LidarScanState");

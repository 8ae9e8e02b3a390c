#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace usd2vsd_rs::diagnostic {

/// Occurrences of what a conversion could not represent, counted per feature and per
/// detail line; both maps order their keys byte-wise so that the report does not depend
/// on the order of the stage.
struct UnsupportedFeatureDiagnostics {
  std::map<std::string, std::uint64_t> features;
  std::map<std::string, std::uint64_t> details;

  /// "unsupported USD features ignored: total={}" and a "  - unsupported {}={}" line per
  /// feature; none when nothing was counted.
  std::optional<std::string> warning_message() const;
  /// "unsupported USD feature details:" and a "  - unsupported {}" line per detail, with
  /// " (x{})" after one met more than once; none when nothing was counted.
  std::optional<std::string> detail_message() const;
};

}  // namespace usd2vsd_rs::diagnostic

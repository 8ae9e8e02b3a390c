#include "usd2vsd_rs/diagnostic/unsupported_feature_diagnostics.hpp"

#include <fmt/format.h>

#include <string_view>
#include <vector>

namespace usd2vsd_rs::diagnostic {

std::optional<std::string> UnsupportedFeatureDiagnostics::warning_message() const {
  if (features.empty()) return std::nullopt;
  std::uint64_t total = 0;
  std::vector<std::string> lines;
  for (const auto& [feature, count] : features) {
    total += count;
    lines.push_back(fmt::format("  - unsupported {}={}", feature, count));
  }
  return fmt::format("unsupported USD features ignored: total={}\n{}", total, fmt::join(lines, "\n"));
}

std::optional<std::string> UnsupportedFeatureDiagnostics::detail_message() const {
  if (details.empty()) return std::nullopt;
  std::vector<std::string> lines;
  for (const auto& [detail, count] : details) {
    std::string repeats = count > 1 ? fmt::format(" (x{})", count) : std::string();
    lines.push_back(fmt::format("  - unsupported {}{}", detail, repeats));
  }
  return fmt::format("unsupported USD feature details:\n{}", fmt::join(lines, "\n"));
}

}  // namespace usd2vsd_rs::diagnostic

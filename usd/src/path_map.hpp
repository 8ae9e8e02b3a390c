#pragma once

// Maps paths of one site's namespace into the stage's: a reference of </Robot> at
// /World/Robot1 maps /Robot/Base to /World/Robot1/Base and nothing outside /Robot.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace usd {

class PathMap {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  static PathMap identity() { return from("/", "/"); }
  /// Maps `source` and what lies under it to `target`, and nothing else.
  static PathMap from(std::string source, std::string target) {
    Pairs pairs;
    pairs.emplace_back(std::move(source), std::move(target));
    return PathMap(std::move(pairs));
  }
  explicit PathMap(Pairs pairs) : pairs_(std::move(pairs)) {}

  /// The path under the longest matching source prefix, moved to its target; none
  /// when no source prefix covers it.
  std::optional<std::string> map(const std::string& path) const;

  /// This map with `source` → `target` added, `target` in the stage's namespace already
  /// (inherits add the class→instance pair).
  PathMap with(std::string source, std::string target) const;

 private:
  Pairs pairs_;
};

}  // namespace usd

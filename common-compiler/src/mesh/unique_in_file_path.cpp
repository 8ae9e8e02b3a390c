#include "common_compiler/mesh/unique_in_file_path.hpp"

#include <fmt/format.h>

namespace common_compiler::mesh {

std::string unique_in_file_path(std::string_view name, std::string_view stem, std::size_t position,
                                std::unordered_set<std::string>& used,
                                const std::unordered_set<std::string>& reserved) {
  std::string base;
  if (!name.empty()) {
    // The file's own names are not checked against `reserved`: they are its members.
    if (used.emplace(name).second) return std::string(name);
    base = name;
  } else {
    base = fmt::format("{}_{}", stem, position);
    if (!reserved.contains(base) && used.emplace(base).second) return base;
  }
  // Candidates never repeat (the counter only grows) and `used` is finite, so this ends.
  for (std::size_t counter = position;; ++counter) {
    std::string candidate = fmt::format("{}_{}", base, counter);
    if (reserved.contains(candidate)) continue;
    if (used.insert(candidate).second) return candidate;
  }
}

}  // namespace common_compiler::mesh

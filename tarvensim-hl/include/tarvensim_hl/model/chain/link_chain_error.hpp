#pragma once

#include <string>
#include <variant>

namespace tarvensim_hl::model::chain {

/// Why a chain cannot be built.
struct LinkChainError {
  /// The start link is not an ancestor of the end link.
  struct InvalidChainStructure {
    std::string text;
  };
  /// A joint on the path moves more than one DOF.
  struct Unsupported {
    std::string text;
  };

  std::variant<InvalidChainStructure, Unsupported> value;

  /// "Invalid chain structure: {}" or "Unsupported: {}".
  std::string message() const;
};

}  // namespace tarvensim_hl::model::chain

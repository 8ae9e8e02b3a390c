/*
 * Builds the text for a chain error from whichever of its two variant alternatives is held, giving
 * each its own prefix.
 */
#include "tarvensim_hl/model/chain/link_chain_error.hpp"

#include <fmt/core.h>

namespace tarvensim_hl::model::chain {

std::string LinkChainError::message() const {
  if (const auto* invalid = std::get_if<InvalidChainStructure>(&value)) {
    return fmt::format("Invalid chain structure: {}", invalid->text);
  }
  return fmt::format("Unsupported: {}", std::get<Unsupported>(value).text);
}

}  // namespace tarvensim_hl::model::chain

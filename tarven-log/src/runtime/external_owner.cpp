/*
 * Gives the owner of process logging as text.
 */
#include "tarven_log/runtime/external_owner.hpp"

namespace tarven_log::runtime {

std::string debug(ExternalOwner owner) {
  switch (owner) {
    case ExternalOwner::Logger: return "Logger";
    case ExternalOwner::Subscriber: return "Subscriber";
  }
  // Reached only by a value outside the enumerators: a cast 7 gives "ExternalOwner(7)".
  return "ExternalOwner(" + std::to_string(static_cast<int>(owner)) + ")";
}

}  // namespace tarven_log::runtime

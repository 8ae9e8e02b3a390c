/*
 * Formats face and half-edge keys as text, the type name before the number.
 */
#include "qchull/keys.hpp"

#include <fmt/format.h>

namespace qchull::keys {

std::string debug(FaceKey key) { return fmt::format("FaceKey({})", key.value()); }
std::string debug(HalfEdgeKey key) { return fmt::format("HalfEdgeKey({})", key.value()); }

}  // namespace qchull::keys

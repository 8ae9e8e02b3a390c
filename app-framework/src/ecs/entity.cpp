/*
 * Formats an entity for messages: index 3 with generation 2 gives "3v2".
 */
#include "app_framework/ecs/entity.hpp"

#include <fmt/format.h>

namespace app_framework::ecs {

std::string to_string(Entity entity) { return fmt::format("{}v{}", entity.index, entity.generation); }

}  // namespace app_framework::ecs

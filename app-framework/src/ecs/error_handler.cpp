/*
 * Logs a failure as "source failed: message" and returns, without throwing.
 */
#include "app_framework/ecs/error_handler.hpp"

#include "tarven_log/log.hpp"

namespace app_framework::ecs {

void log_error(std::string_view source, std::string_view message) {
  TARVEN_LOG_ERROR("app_framework::ecs", "{} failed: {}", source, message);
}

}  // namespace app_framework::ecs

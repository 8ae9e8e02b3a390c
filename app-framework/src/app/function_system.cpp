#include "app_framework/app/function_system.hpp"

#include "tarven_log/log.hpp"

namespace app_framework::app::function_system {

void warn_skipped(const std::string& system, const char* reason) {
  TARVEN_LOG_WARN("app_framework::app::system", "System {} did not run: {}", system, reason);
}

}  // namespace app_framework::app::function_system

#pragma once

// Where errors of deferred work (commands) go. The handler receives the name of what
// failed and the error's text; the default logs both at error level.

#include <functional>
#include <string_view>

namespace app_framework::ecs {

using ErrorHandler = std::function<void(std::string_view source, std::string_view message)>;

/// The default handler: logs "<source> failed: <message>" at error level.
void log_error(std::string_view source, std::string_view message);

}  // namespace app_framework::ecs

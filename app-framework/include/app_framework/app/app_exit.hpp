#pragma once

// The message that ends a run: success or an exit code. `App::run` returns it.

namespace app_framework::app {

struct AppExit {
  int code = 0;

  static constexpr AppExit success() { return {0}; }
  /// An error exit carrying `code` (not 0, which is success).
  static constexpr AppExit error(int code) { return {code == 0 ? 1 : code}; }
  constexpr bool is_success() const { return code == 0; }
  friend constexpr bool operator==(const AppExit&, const AppExit&) = default;
};

}  // namespace app_framework::app

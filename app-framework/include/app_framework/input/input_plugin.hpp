#pragma once

// The input plug-in: registers the input messages and keeps ButtonInput<KeyCode> and
// ButtonInput<MouseButton> in step with them in PreUpdate. Each frame first clears the
// last frame's transitions, then applies this frame's messages in order, so a key
// is just pressed in exactly the frame its press message arrives. When a window loses
// the focus, the keys held are released (no key-up will come for them).

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::input {

/// The PreUpdate set in which the button states are updated; read input after it.
inline constexpr const char* InputSystem = "InputSystem";

class InputPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

}  // namespace app_framework::input

TARVEN_TYPE_NAME(app_framework::input::InputPlugin, "app_framework::input::InputPlugin");

#include "app_framework/input/input_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/window/window_messages.hpp"

namespace app_framework::input {

namespace {

template <class T>
void apply(ButtonInput<T>& state, T button, ButtonState change) {
  if (change == ButtonState::Pressed) state.press(button);
  else state.release(button);
}

}  // namespace

void InputPlugin::build(app::App& app) {
  app.add_message<KeyboardInput>()
      .add_message<window::WindowFocused>()
      .add_message<ReceivedCharacter>()
      .add_message<MouseButtonInput>()
      .add_message<MouseMotion>()
      .add_message<MouseWheel>()
      .init_resource<ButtonInput<KeyCode>>()
      .init_resource<ButtonInput<MouseButton>>();
  app.add_systems(app::PreUpdate,
                  app::group(app::system("keyboard_input_system",
                                         [](app::ResMut<ButtonInput<KeyCode>> keys,
                                            app::MessageReader<KeyboardInput> messages,
                                            app::MessageReader<window::WindowFocused> focus) {
                                           keys->clear();
                                           for (const KeyboardInput* m : messages.read())
                                             apply(*keys, m->key_code, m->state);
                                           // A window losing the focus gets no key-up for
                                           // the keys held: they are released.
                                           for (const window::WindowFocused* m : focus.read())
                                             if (!m->focused) keys->release_all();
                                         })
                                 .in_set(InputSystem),
                             app::system("mouse_button_input_system",
                                         [](app::ResMut<ButtonInput<MouseButton>> buttons,
                                            app::MessageReader<MouseButtonInput> messages) {
                                           buttons->clear();
                                           for (const MouseButtonInput* m : messages.read())
                                             apply(*buttons, m->button, m->state);
                                         })
                                 .in_set(InputSystem)));
}

}  // namespace app_framework::input

/*
 * Creates an ImGui context with its fonts and key map, and provides a scoped guard that makes a
 * context current. ImGui's current context is global, so creation, destruction and each guard take
 * one shared lock, and a guard puts the previous context back when it ends.
 */
#include "app_framework/gui/gui_context.hpp"

#include <imgui.h>
#include <imgui_freetype.h>

#include "app_framework/input/keyboard.hpp"

namespace app_framework::gui {

namespace {

/// ImGui reads the keys it needs through io.KeyMap from io.KeysDown, which we index by KeyCode.
void map_keys(ImGuiIO& io) {
  using input::KeyCode;
  const std::pair<ImGuiKey_, KeyCode> keys[] = {
      {ImGuiKey_Tab, KeyCode::Tab},         {ImGuiKey_LeftArrow, KeyCode::ArrowLeft},
      {ImGuiKey_RightArrow, KeyCode::ArrowRight}, {ImGuiKey_UpArrow, KeyCode::ArrowUp},
      {ImGuiKey_DownArrow, KeyCode::ArrowDown}, {ImGuiKey_PageUp, KeyCode::PageUp},
      {ImGuiKey_PageDown, KeyCode::PageDown}, {ImGuiKey_Home, KeyCode::Home},
      {ImGuiKey_End, KeyCode::End},         {ImGuiKey_Insert, KeyCode::Insert},
      {ImGuiKey_Delete, KeyCode::Delete},   {ImGuiKey_Backspace, KeyCode::Backspace},
      {ImGuiKey_Space, KeyCode::Space},     {ImGuiKey_Enter, KeyCode::Enter},
      {ImGuiKey_Escape, KeyCode::Escape},   {ImGuiKey_KeyPadEnter, KeyCode::NumpadEnter},
      {ImGuiKey_A, KeyCode::KeyA},          {ImGuiKey_C, KeyCode::KeyC},
      {ImGuiKey_V, KeyCode::KeyV},          {ImGuiKey_X, KeyCode::KeyX},
      {ImGuiKey_Y, KeyCode::KeyY},          {ImGuiKey_Z, KeyCode::KeyZ},
  };
  for (const auto& [imgui_key, key_code] : keys) io.KeyMap[imgui_key] = static_cast<int>(key_code);
}

// Recursive because a thread may take it again while holding it, as the GuiContext constructor
// does when it opens a CurrentGuiContext under its own lock.
std::recursive_mutex& current_context_lock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

CurrentGuiContext::CurrentGuiContext(ImGuiContext* context)
    : lock_(current_context_lock()), previous_(ImGui::GetCurrentContext()) {
  ImGui::SetCurrentContext(context);
}

// The body runs before the members are destroyed, so the previous context is restored while lock_
// is still held.
CurrentGuiContext::~CurrentGuiContext() { ImGui::SetCurrentContext(previous_); }

GuiContext::GuiContext() {
  // Creating and destroying a context switch the current one too.
  const auto destroy = [](ImGuiContext* c) {
    const std::lock_guard lock(current_context_lock());
    ImGui::DestroyContext(c);
  };
  const std::lock_guard lock(current_context_lock());
  // The deleter takes the lock itself, since the last owner may let go at any time.
  context_ = std::shared_ptr<ImGuiContext>(ImGui::CreateContext(), destroy);
  const CurrentGuiContext current(context_.get());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini beside the process
  io.LogFilename = nullptr;
  io.BackendPlatformName = "app_framework";
  io.BackendRendererName = "app_framework_vulkan";
  // Draw commands may now carry a non-zero VtxOffset, which the renderer must add to its indices.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  // Must be set before Build, which rasterises the glyphs through this builder.
  io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  io.Fonts->AddFontDefault();
  io.Fonts->Build();
  map_keys(io);
}

// Null until ImGui has rendered a frame. The data stays owned by the context, and the lock is
// released on return.
ImDrawData* GuiContext::draw_data() const {
  const CurrentGuiContext current(context_.get());
  return ImGui::GetDrawData();
}

}  // namespace app_framework::gui

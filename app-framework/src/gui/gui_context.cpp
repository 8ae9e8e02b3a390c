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

}  // namespace

GuiContext::GuiContext() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = std::shared_ptr<ImGuiContext>(ImGui::CreateContext(), [](ImGuiContext* c) { ImGui::DestroyContext(c); });
  ImGui::SetCurrentContext(context_.get());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini beside the process
  io.LogFilename = nullptr;
  io.BackendPlatformName = "app_framework";
  io.BackendRendererName = "app_framework_vulkan";
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  io.Fonts->AddFontDefault();
  io.Fonts->Build();
  map_keys(io);
  ImGui::SetCurrentContext(previous);
}

ImDrawData* GuiContext::draw_data() const {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_.get());
  ImDrawData* data = ImGui::GetDrawData();
  ImGui::SetCurrentContext(previous);
  return data;
}

}  // namespace app_framework::gui

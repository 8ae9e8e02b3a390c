#include "temp_texts.hpp"

#include <imgui_internal.h>

#include <unordered_map>

namespace render_toolkit::ui::temp_texts {
namespace {

using Texts = std::unordered_map<ImGuiID, std::string>;

/// The hook's owner id marks it as the store's.
const ImGuiID HOOK_OWNER = ImHashStr("render_toolkit::ui::temp_texts");

/// The current context's store, made on first use and deleted when the context shuts down.
Texts& texts() {
  ImGuiContext& context = *ImGui::GetCurrentContext();
  for (const ImGuiContextHook& hook : context.Hooks) {
    if (hook.Owner == HOOK_OWNER && hook.Type == ImGuiContextHookType_Shutdown) return *static_cast<Texts*>(hook.UserData);
  }
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  hook.Owner = HOOK_OWNER;
  hook.UserData = new Texts();
  hook.Callback = [](ImGuiContext*, ImGuiContextHook* self) { delete static_cast<Texts*>(self->UserData); };
  ImGui::AddContextHook(&context, &hook);
  return *static_cast<Texts*>(hook.UserData);
}

}  // namespace

std::string* find(ImGuiID id) {
  Texts& all = texts();
  const auto found = all.find(id);
  return found == all.end() ? nullptr : &found->second;
}

void store(ImGuiID id, std::string text) { texts()[id] = std::move(text); }

void remove(ImGuiID id) { texts().erase(id); }

}  // namespace render_toolkit::ui::temp_texts

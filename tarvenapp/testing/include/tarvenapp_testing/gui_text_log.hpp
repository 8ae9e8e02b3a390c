#pragma once

// The text a GUI test's windows draw, caught through ImGui's log: a log to the clipboard
// whose clipboard writes into a string of the test's.

#include <imgui.h>

#include <string>

namespace tarvenapp_testing {

/// Starts logging what is drawn next into `shown` (emptied first); the log ends at
/// `ImGui::LogFinish()` or at the end of the window it started in. `depth` is ImGui's
/// auto-open depth: 0 keeps collapsed nodes shut.
inline void log_drawn_text_into(std::string& shown, int depth = -1) {
  ImGuiIO& io = ImGui::GetIO();
  io.ClipboardUserData = &shown;
  io.SetClipboardTextFn = [](void* user, const char* text) { static_cast<std::string*>(user)->assign(text); };
  shown.clear();
  ImGui::LogToClipboard(depth);
}

}  // namespace tarvenapp_testing

#pragma once

// Key and value cells of the selection panel's two-column tables.

#include <imgui.h>

#include <string_view>

namespace tarvenapp::ui::selection_info {

enum class Wrap : bool { No, Yes };

/// A new table row with `key` in its first cell; the cursor then stands in the second.
inline void key_cell(std::string_view key) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::TextUnformatted(key.data(), key.data() + key.size());
  ImGui::TableSetColumnIndex(1);
}

inline void key_value_row(std::string_view key, std::string_view value, Wrap wrap = Wrap::No) {
  key_cell(key);
  if (wrap == Wrap::Yes) ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
  if (wrap == Wrap::Yes) ImGui::PopTextWrapPos();
}

}  // namespace tarvenapp::ui::selection_info

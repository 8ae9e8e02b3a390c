#pragma once

// The button every viewport toolbar item shows, and the menu it opens under itself.

#include <string_view>

namespace tarvenapp::ui::camera {

/// A framed button showing `label` (symbols mapped by the editor's glyph_text), at least
/// `width` points wide and one frame high. Whether it was clicked.
bool toolbar_button(std::string_view label, float width);

/// Right after `toolbar_button`: opens the pop-up menu `id` when `clicked`, attached
/// under the button and as wide as it. True while the menu is open; the caller then
/// draws its entries and calls ImGui::EndPopup.
bool begin_toolbar_menu(const char* id, bool clicked);

/// The hover text of the last item, shown also while the item is disabled.
void item_hint(std::string_view text);

}  // namespace tarvenapp::ui::camera

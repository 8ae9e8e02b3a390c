#pragma once

// The web viewer guide page, in English or Chinese as the user's language setting says.

#include <expected>
#include <optional>
#include <string_view>

#include "tarven_viewer/viewer/platform/native/open_url.hpp"

namespace tarven_viewer::viewer {

inline constexpr std::string_view kEnglishGuideAddress = "https://tarvensim.readthedocs.io/en/latest/guide/viewer.html";
inline constexpr std::string_view kChineseGuideAddress = "https://tarvensim.readthedocs.io/zh-cn/latest/guide/viewer.html";

/// The Chinese page when `lang` holds at least two characters and begins with "zh" in
/// any letter case; the English page otherwise (none, empty, one character, other).
std::string_view web_viewer_guide_address(std::optional<std::string_view> lang);

/// Opens the page that the environment variable "LANG" picks.
std::expected<void, platform::native::OpenUrlError> open_web_viewer_guide();

}  // namespace tarven_viewer::viewer

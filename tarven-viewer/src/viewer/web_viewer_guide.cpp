/*
 * Picks the guide page from the first two letters of the locale and hands its address to the
 * desktop's opener; "zh_CN.UTF-8" gives the Chinese page, "en_US.UTF-8" the English one.
 */
#include "tarven_viewer/viewer/web_viewer_guide.hpp"

#include <cctype>
#include <cstdlib>

namespace tarven_viewer::viewer {

std::string_view web_viewer_guide_address(std::optional<std::string_view> lang) {
  // `std::tolower` is undefined for negative values other than EOF, hence the cast.
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  if (lang && lang->size() >= 2 && lower((*lang)[0]) == 'z' && lower((*lang)[1]) == 'h') return kChineseGuideAddress;
  return kEnglishGuideAddress;
}

std::expected<void, platform::native::OpenUrlError> open_web_viewer_guide() {
  const char* lang = std::getenv("LANG");
  return platform::native::open_url(
      web_viewer_guide_address(lang ? std::optional<std::string_view>(lang) : std::nullopt));
}

}  // namespace tarven_viewer::viewer

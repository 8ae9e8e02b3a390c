/*
 * Holds the text form of dock targets and the choice of views by title. Include and exclude
 * patterns are compiled once, when a selection is built, so a bad pattern is reported there and
 * selects only has to match.
 */
#include "velkora_editor/workspace/viewer_command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

namespace velkora_editor::workspace {

std::string DockTarget::debug_text() const {
  return std::visit(
      [](const auto& target) -> std::string {
        using T = std::decay_t<decltype(target)>;
        if constexpr (std::is_same_v<T, CurrentTabs>)
          return "CurrentTabs";
        else if constexpr (std::is_same_v<T, TabsContaining>)
          return fmt::format("TabsContaining({})", target.view.debug_text());
        else if constexpr (std::is_same_v<T, SiblingOf>)
          return fmt::format("SiblingOf({})", target.view.debug_text());
        else
          return "Auto";
      },
      value);
}

std::string SelectionPatternError::message() const {
  return fmt::format("a pattern of the selection does not compile: {}", pattern);
}

namespace {

// The group keeps alternatives inside both anchors: "A|B" becomes "^(?:A|B)$", whereas "^A|B$"
// would tie each anchor to one side only.
std::regex whole_title(const std::string& pattern) { return std::regex(fmt::format("^(?:{})$", pattern)); }

std::string escaped(std::string_view text) {
  constexpr std::string_view metacharacters = "^$\\.*+?()[]{}|";
  std::string out;
  for (const char c : text) {
    // "Log (a)" becomes "Log \(a\)", so the brackets match themselves.
    if (metacharacters.find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::expected<ViewTitleSelection, SelectionPatternError> ViewTitleSelection::from_patterns(
    std::optional<std::vector<std::string>> include, const std::vector<std::string>& exclude) {
  ViewTitleSelection selection;
  // Set before each compilation, so the handler can name the pattern that threw.
  const std::string* current = nullptr;
  try {
    if (include) {
      // A list that is present but empty differs from none at all: it selects nothing, while a
      // missing one admits every title.
      selection.include_.emplace();
      for (const std::string& pattern : *include) {
        current = &pattern;
        selection.include_->push_back(whole_title(pattern));
      }
    }
    for (const std::string& pattern : exclude) {
      current = &pattern;
      selection.exclude_.push_back(whole_title(pattern));
    }
  } catch (const std::regex_error&) {
    return std::unexpected(SelectionPatternError{*current});
  }
  return selection;
}

ViewTitleSelection ViewTitleSelection::exact(std::string_view title) {
  ViewTitleSelection selection;
  // Every metacharacter is escaped, so the pattern always compiles.
  selection.include_.emplace(1, whole_title(escaped(title)));
  return selection;
}

bool ViewTitleSelection::selects(const std::string& title) const {
  const auto matches = [&](const std::regex& pattern) { return std::regex_match(title, pattern); };
  // Exclusion wins: with include "Log.*" and exclude "Log #1", "Log #2" is selected and "Log #1"
  // is not.
  if (include_ && std::ranges::none_of(*include_, matches)) return false;
  return std::ranges::none_of(exclude_, matches);
}

}  // namespace velkora_editor::workspace

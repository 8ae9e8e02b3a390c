#pragma once

// What the Log panel shows: the drained records, newest last, at most 10000, and the
// indices of those that pass the level and text filters.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

#include "tarven_log/level.hpp"
#include "tarven_log/sink/log_record.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/log/fixed_ring.hpp"
#include "velkora_editor/log/simulation_log_reporter.hpp"

namespace velkora_editor::log {

inline constexpr std::size_t LOG_PANEL_ENTRIES = 10000;

/// A text laid out in one font: its wrapped lines as byte ranges of the text.
struct PanelGalley {
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  ImVec2 size{0, 0};
};

/// What a message layout depends on.
struct PanelGalleyKey {
  float wrap_width = 0;
  const ImFont* font = nullptr;
  float font_size = 0;
  ImU32 color = 0;
  bool operator==(const PanelGalleyKey&) const = default;
};

/// What a level layout depends on (always in the monospace font).
struct PanelLevelGalleyKey {
  float font_size = 0;
  ImU32 color = 0;
  bool operator==(const PanelLevelGalleyKey&) const = default;
};

template <class Key>
struct CachedPanelGalley {
  Key key;
  std::shared_ptr<const PanelGalley> galley;
};

struct PanelGalleyCache {
  std::optional<CachedPanelGalley<PanelGalleyKey>> message;
  std::optional<CachedPanelGalley<PanelLevelGalleyKey>> level;
};

struct PanelLogEntry {
  PanelGalleyCache galleys;
  tarven_log::sink::LogRecord record;
  std::string level_text;
  std::string display_text;
};

/// The level's name right-aligned in six columns: " ERROR", "  WARN", ...
std::string panel_level_text(tarven_log::Level level);
/// The message, the fields, or "{message} {fields}" when there are both.
std::string panel_display_text(const tarven_log::sink::LogRecord& record);

struct LogPanelState {
  tarven_log::Level min_level = tarven_log::Level::Info;
  FixedRing<PanelLogEntry> entries{LOG_PANEL_ENTRIES};
  FixedRing<std::size_t> visible{LOG_PANEL_ENTRIES};
  std::string filter;
  bool error_pause = true;

  /// Whether `record` passes the text filter (case-sensitive, message or fields) and
  /// the level filter.
  bool shows(const tarven_log::sink::LogRecord& record) const;

  /// Appends one record; when full, the oldest entry goes and the visible indices
  /// follow it down by one.
  void push(tarven_log::sink::LogRecord record);
  /// Pops every waiting record of `queue` into the entries.
  void drain(PanelQueue& queue);
  /// Rebuilds `visible` from the entries after a filter changed.
  void refresh();
  void clear();
};

}  // namespace velkora_editor::log

TARVEN_TYPE_NAME(velkora_editor::log::LogPanelState, "velkora_editor::log::LogPanelState");

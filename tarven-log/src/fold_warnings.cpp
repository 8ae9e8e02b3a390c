#include "tarven_log/fold_warnings.hpp"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "fold_warnings.hpp"
#include "tarven_log/dispatch.hpp"

namespace tarven_log {

namespace {

/// How many subjects a folded call site names before it counts the rest.
constexpr std::size_t kSubjectsShown = 3;

/// An event copied out of its call, whose texts live only for the call.
struct HeldEvent {
  std::string name, target, module_path, file;
  bool has_module_path = false, has_file = false;
  std::optional<std::uint32_t> line;
  Level level = Level::Warn;
  std::vector<std::string> field_names;
  std::vector<std::string> field_values;

  explicit HeldEvent(const Event& event)
      : name(event.metadata().name), target(event.metadata().target),
        module_path(event.metadata().module_path.value_or("")), file(event.metadata().file.value_or("")),
        has_module_path(event.metadata().module_path.has_value()), has_file(event.metadata().file.has_value()),
        line(event.metadata().line), level(event.metadata().level) {
    for (const Field& field : event.fields()) {
      field_names.emplace_back(field.name);
      field_values.push_back(field.value);
    }
  }

  Metadata metadata() const {
    Metadata out{name, target, level, std::nullopt, std::nullopt, line};
    if (has_module_path) out.module_path = module_path;
    if (has_file) out.file = file;
    return out;
  }

  std::string message() const {
    for (std::size_t i = 0; i < field_names.size(); ++i) {
      if (field_names[i] == "message") return field_values[i];
    }
    return {};
  }

  /// The first named value besides the message: what the warning is about.
  std::optional<std::size_t> subject() const {
    for (std::size_t i = 0; i < field_names.size(); ++i) {
      if (field_names[i] != "message") return i;
    }
    return std::nullopt;
  }
};

/// The held warnings of one call site: the first few in full, so that a flood of
/// warnings holds no more than that.
struct Site {
  std::vector<HeldEvent> first;
  std::size_t count = 0;
  /// Whether every message equals the first one.
  bool alike = true;

  explicit Site(const Event& event) { add(event); }

  void add(const Event& event) {
    HeldEvent held(event);
    alike = alike && (first.empty() || held.message() == first.front().message());
    if (first.size() < kSubjectsShown) first.push_back(std::move(held));
    ++count;
  }
};

struct FoldState {
  std::mutex mutex;
  int open_scopes = 0;
  std::vector<Site> sites;
};

FoldState& state() {
  static FoldState instance;
  return instance;
}

/// The one line of a call site that warned more than once: the first message, the
/// count, and either the first subjects (all messages alike) or a note that only the
/// first is shown.
std::string folded_message(const Site& site) {
  const HeldEvent& first = site.first.front();
  std::string message = first.message();
  const std::size_t count = site.count;
  const std::optional<std::size_t> subject = first.subject();
  if (!site.alike || !subject) return message + fmt::format(" ({} times; the first shown)", count);
  std::string names;
  for (std::size_t i = 0; i < site.first.size(); ++i) {
    const HeldEvent& event = site.first[i];
    const std::optional<std::size_t> own = event.subject();
    names += (i == 0 ? "" : ", ") + (own ? event.field_values[*own] : std::string("?"));
  }
  if (count > kSubjectsShown) names += fmt::format(", … {} more", count - kSubjectsShown);
  return message + fmt::format(" ({} times; {}: {})", count, first.field_names[*subject], names);
}

void flush(const std::vector<Site>& sites) {
  for (const Site& site : sites) {
    const HeldEvent& first = site.first.front();
    const Metadata metadata = first.metadata();
    std::vector<Field> fields;
    if (site.count == 1) {
      for (std::size_t i = 0; i < first.field_names.size(); ++i) {
        fields.push_back(Field{first.field_names[i], first.field_values[i]});
      }
    } else {
      fields.push_back(Field{"message", folded_message(site)});
    }
    dispatch(Event(metadata, std::move(fields)));
  }
}

}  // namespace

namespace fold {

bool hold(const Event& event) {
  // Only the logging macros' events name their call site.
  if (event.metadata().level != Level::Warn || event.metadata().name.empty()) return false;
  FoldState& fold = state();
  const std::lock_guard lock(fold.mutex);
  if (fold.open_scopes == 0) return false;
  for (Site& site : fold.sites) {
    const HeldEvent& first = site.first.front();
    if (first.name == event.metadata().name && first.target == event.metadata().target) {
      site.add(event);
      return true;
    }
  }
  fold.sites.emplace_back(event);
  return true;
}

}  // namespace fold

FoldedWarnings::FoldedWarnings() {
  FoldState& fold = state();
  const std::lock_guard lock(fold.mutex);
  ++fold.open_scopes;
}

FoldedWarnings::~FoldedWarnings() {
  std::vector<Site> sites;
  {
    FoldState& fold = state();
    const std::lock_guard lock(fold.mutex);
    if (--fold.open_scopes > 0) return;
    sites.swap(fold.sites);
  }
  // Logged outside the lock: a sink may log in turn.
  flush(sites);
}

}  // namespace tarven_log

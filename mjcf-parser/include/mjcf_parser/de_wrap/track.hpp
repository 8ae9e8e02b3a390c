#pragma once

// The bookkeeping of one tracked document read: the chain of reading positions
// from the root down to the value being read, the position of the first failure
// (a Path), the source tag captured most recently and the list of skipped
// attributes and elements.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mjcf_parser::de_wrap {

/// A failure of the XML reading itself: a text that cannot be read as the value
/// asked for, a wrong count of items, a repeated or missing key, malformed text.
struct ReadError {
  std::string text;

  const std::string& message() const { return text; }
};

enum class ChainKind { Root, Index, Key, Field, Variant, Optional, Newtype, VariantPayload, UnnamedKey };

/// One link of the chain of positions. A link lives on the stack of the step that
/// made it and refers to its parent, which belongs to an enclosing step.
struct Chain {
  ChainKind kind = ChainKind::Root;
  const Chain* parent = nullptr;
  std::size_t index = 0;  // Index
  std::string text;       // Key, Field, Variant

  static Chain root() { return {}; }
  static Chain index_of(const Chain& parent, std::size_t i) { return {ChainKind::Index, &parent, i, {}}; }
  static Chain key(const Chain& parent, std::string text) { return {ChainKind::Key, &parent, 0, std::move(text)}; }
  static Chain variant(const Chain& parent, std::string text) {
    return {ChainKind::Variant, &parent, 0, std::move(text)};
  }
  static Chain transparent(const Chain& parent, ChainKind kind) { return {kind, &parent, 0, {}}; }
};

enum class SegmentKind { Index, Key, Variant, Unknown };

struct Segment {
  SegmentKind kind = SegmentKind::Unknown;
  std::size_t index = 0;
  std::string text;

  /// "[3]", the key or variant text, or "?".
  std::string display() const;
  bool operator==(const Segment&) const = default;
};

/// The position of a value, outermost segment first.
struct Path {
  std::vector<Segment> segments;

  static Path from_chain(const Chain& link);

  /// The innermost element followed by its attribute ("geom@size"), "." when empty.
  std::string display() const;

  /// Whether some segment is not Unknown (only then does a message show the path).
  bool has_known_segment() const;
};

/// One skipped attribute or element: its path text and the source tag current
/// when it was listed.
struct Ignored {
  std::string path;
  std::optional<std::string> info;

  /// "path" or "path info".
  std::string display() const;
  bool operator==(const Ignored&) const = default;
};

/// A skipped attribute whose name is within two edits of one the element declares:
/// likely a typo of it.
struct Suggestion {
  std::string field;      // as written, without "@"
  std::string candidate;  // the declared name, without "@"
  std::optional<std::string> info;

  /// "did you mean `{candidate}` for `{field}` at line {line}?", with " in: {file}"
  /// before the question mark when the source tag names one; without a line in the
  /// tag, " {tag}" stands for " at line {line}".
  std::string display() const;
  bool operator==(const Suggestion&) const = default;
};

/// The listing of skipped entries: ungrouped entries first (in order), then one
/// group per file (files ordered as paths), lines ordered by line and path text.
std::string ignored_display(std::span<const Ignored> entries);

/// The failure of a tracked read.
struct Error {
  Path path;
  std::optional<std::string> info;
  ReadError inner;
};

/// Shared by every step of one read. Single thread, never re-entered.
class Track {
public:
  /// The first-error rule: stores the path of `link` only when no path is held.
  void record_error_path(const Chain& link);

  /// Lists the value at `link` as skipped, unless its path text holds "__info".
  void add_ignored(const Chain& link);

  /// Records `candidate` as the likely meaning of the skipped attribute `field`.
  void add_suggestion(std::string field, std::string candidate) {
    suggestions_.push_back(Suggestion{std::move(field), std::move(candidate), info_});
  }

  /// Makes `text` the current source tag.
  void capture(std::string text) { info_ = std::move(text); }

  const std::optional<std::string>& info() const { return info_; }

  /// The first-error path, or an empty one.
  Path path() &&;

  /// The skipped entries, without the attribute entries of elements that are
  /// themselves listed.
  std::vector<Ignored> ignored() &&;

  std::vector<Suggestion> suggestions() && { return std::move(suggestions_); }

private:
  std::optional<std::string> info_;
  std::vector<Ignored> ignored_;
  std::vector<Suggestion> suggestions_;
  std::optional<Path> path_;
};

}  // namespace mjcf_parser::de_wrap

/*
 * Records where a read failed and which parts of the document were ignored, and renders both as
 * text. While reading, a position is a chain of links from the innermost place to the root; a Path
 * is the owned copy, outermost segment first. Track keeps the first error path and tags ignored
 * entries with the source tag current when they are added. At the end its contents are moved out,
 * and ignored_display groups the entries by the file and line parsed back out of those tags.
 */
#include "mjcf_parser/de_wrap/track.hpp"

#include "mjcf_parser/pre_parse/source_tag.hpp"
#include "mjcf_parser/utils/white_space.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

namespace mjcf_parser::de_wrap {

std::string Segment::display() const {
  switch (kind) {
    case SegmentKind::Index: return fmt::format("[{}]", index);
    case SegmentKind::Key:
    case SegmentKind::Variant: return text;
    case SegmentKind::Unknown: break;
  }
  return "?";
}

// Walks from the innermost link outwards and reverses at the end. Optional, newtype and variant
// payload links add no segment, since they name no place in the document. Texts are copied, so the
// Path stays valid after the chain is gone.
Path Path::from_chain(const Chain& link) {
  Path path;
  for (const Chain* at = &link; at->kind != ChainKind::Root; at = at->parent) {
    switch (at->kind) {
      case ChainKind::Index: path.segments.push_back({SegmentKind::Index, at->index, {}}); break;
      case ChainKind::Key:
      case ChainKind::Field: path.segments.push_back({SegmentKind::Key, 0, at->text}); break;
      case ChainKind::Variant: path.segments.push_back({SegmentKind::Variant, 0, at->text}); break;
      case ChainKind::UnnamedKey: path.segments.push_back({SegmentKind::Unknown, 0, {}}); break;
      case ChainKind::Optional:
      case ChainKind::Newtype:
      case ChainKind::VariantPayload:
      case ChainKind::Root: break;
    }
  }
  std::reverse(path.segments.begin(), path.segments.end());
  return path;
}

// Shortens the path to its innermost named element plus the innermost attribute below it:
// worldbody, geom, [1], @size displays as `geom@size`. Without a named element the attribute
// stands alone, and without either the last segment is shown, such as `[1]`. An empty path is `.`.
std::string Path::display() const {
  if (segments.empty()) return ".";
  const std::string* attribute = nullptr;
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    if (it->kind == SegmentKind::Index || it->kind == SegmentKind::Unknown) continue;
    if (it->kind == SegmentKind::Key && it->text.starts_with('@')) {
      if (attribute == nullptr) attribute = &it->text;
      continue;
    }
    return it->text + (attribute ? *attribute : std::string());
  }
  return attribute ? *attribute : segments.back().display();
}

bool Path::has_known_segment() const {
  return std::any_of(segments.begin(), segments.end(),
                     [](const Segment& segment) { return segment.kind != SegmentKind::Unknown; });
}

std::string Ignored::display() const { return info ? path + " " + *info : path; }


namespace {

// The line number of a source tag: the first word after "at line: ", an optional
// "+" and decimal digits fitting 64 bits; none for anything else or for 0.
std::optional<std::uint64_t> tag_line(std::string_view info) {
  constexpr std::string_view marker = "at line: ";
  std::size_t at = info.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> words = utils::split_white_space(info.substr(at + marker.size()));
  if (words.empty()) return std::nullopt;
  std::string_view word = words.front();
  if (word.starts_with('+')) word.remove_prefix(1);
  if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t line = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), line);
  if (ec != std::errc() || end != word.data() + word.size() || line == 0) return std::nullopt;
  return line;
}

}  // namespace

std::string Suggestion::display() const {
  std::string where;
  if (info) {
    std::optional<std::uint64_t> line = tag_line(*info);
    std::optional<std::string> file = pre_parse::get_mjcf_file_path(*info);
    if (line) where = fmt::format(" at line {}", *line);
    else where = " " + *info;
    if (line && file && !file->empty()) where += " in: " + *file;
  }
  return fmt::format("did you mean `{}` for `{}`{}?", candidate, field, where);
}

// Entries without a usable file and line come first, in their original order, followed by one
// block per file in path order. The working lists hold pointers into `entries`, which this
// function leaves untouched.
std::string ignored_display(std::span<const Ignored> entries) {
  std::vector<const Ignored*> ungrouped;
  std::map<std::filesystem::path, std::pair<std::string, std::vector<std::pair<std::uint64_t, const Ignored*>>>> groups;
  for (const Ignored& entry : entries) {
    if (!entry.info) {
      ungrouped.push_back(&entry);
      continue;
    }
    std::optional<std::string> file = pre_parse::get_mjcf_file_path(*entry.info);
    std::optional<std::uint64_t> line = tag_line(*entry.info);
    if (!file || file->empty() || !line) {
      ungrouped.push_back(&entry);
      continue;
    }
    // Keys compare as paths, so `a//b.xml` and `a/b.xml` share a group, whose heading uses the
    // spelling met first.
    auto& group = groups[std::filesystem::path(*file)];
    if (group.first.empty()) group.first = *file;
    group.second.emplace_back(*line, &entry);
  }
  std::vector<std::string> lines;
  for (const Ignored* entry : ungrouped) lines.push_back(entry->display());
  for (auto& [path, group] : groups) {
    auto& pairs = group.second;
    // Orders by line, then by path text; the stable sort keeps identical entries in the order they
    // were added.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return a.second->path < b.second->path;
    });
    lines.push_back(fmt::format("In file: {} :", group.first));
    for (const auto& [line, entry] : pairs) lines.push_back(fmt::format("  {} at line: {}", entry->path, line));
  }
  return fmt::format("{}", fmt::join(lines, "\n"));
}

void Track::record_error_path(const Chain& link) {
  // The first path recorded wins, so a later call for an enclosing link cannot replace a more
  // precise place.
  if (!path_) path_ = Path::from_chain(link);
}

namespace {

// `Path::from_chain(link).display()`, reading only the innermost links it needs: the
// listing of a skipped entry deep in a document costs no walk to the root.
std::string display_of(const Chain& link) {
  const std::string* attribute = nullptr;
  const Chain* innermost = nullptr;  // the innermost link that makes a segment
  for (const Chain* at = &link; at->kind != ChainKind::Root; at = at->parent) {
    switch (at->kind) {
      case ChainKind::Optional:
      case ChainKind::Newtype:
      case ChainKind::VariantPayload:
      case ChainKind::Root: continue;
      case ChainKind::Index:
      case ChainKind::UnnamedKey:
        if (innermost == nullptr) innermost = at;
        continue;
      case ChainKind::Key:
      case ChainKind::Field:
        if (innermost == nullptr) innermost = at;
        if (at->text.starts_with('@')) {
          if (attribute == nullptr) attribute = &at->text;
          continue;
        }
        return at->text + (attribute ? *attribute : std::string());
      case ChainKind::Variant:
        return at->text + (attribute ? *attribute : std::string());
    }
  }
  if (attribute != nullptr) return *attribute;
  if (innermost == nullptr) return ".";
  // Here the innermost link can only be an index or an unnamed key: a plain key would have
  // returned, and one starting with `@` would have set `attribute`.
  return innermost->kind == ChainKind::Index ? fmt::format("[{}]", innermost->index) : std::string("?");
}

}  // namespace

void Track::add_ignored(const Chain& link) {
  std::string text = display_of(link);
  // Source tags are written by include expansion and are not the user's attributes, so they are
  // kept out of the listing.
  if (text.find("__info") != std::string::npos) return;
  ignored_.push_back(Ignored{std::move(text), info_});
}

Path Track::path() && { return path_ ? std::move(*path_) : Path{}; }

// Drops attribute entries whose element is itself listed: `geom@size` disappears when `geom` is
// present, but stays when only attributes were ignored. Two passes are needed because a skipped
// element is added after its attributes. The entries are moved out, hence the rvalue qualifier.
std::vector<Ignored> Track::ignored() && {
  std::set<std::string> elements;
  for (const Ignored& entry : ignored_) {
    if (entry.path.find('@') == std::string::npos) elements.insert(entry.path);
  }
  std::vector<Ignored> kept;
  for (Ignored& entry : ignored_) {
    std::size_t at = entry.path.find('@');
    if (at != std::string::npos && elements.contains(entry.path.substr(0, at))) continue;
    kept.push_back(std::move(entry));
  }
  return kept;
}

}  // namespace mjcf_parser::de_wrap

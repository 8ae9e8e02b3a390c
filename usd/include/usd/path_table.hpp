#pragma once

// Scene paths stored once per prefix. Each entry is its parent entry and the text it adds
// ("/Name"; "Name" after a variant selection; ".prop"; "{set=variant}"), so n prims nested
// in each other hold O(n) text, where their full paths would hold O(n²).
//
// An entry is found from a path's text by a polynomial hash, which the text gives in one
// pass and an entry gives from its parent's hash and its own text:
//     H(a + b) = H(a)·B^|b| + H(b)   (mod 2⁶⁴)
// A hash match is confirmed by comparing the text with the entry's texts up to the root.
// The entries are indexed by hash in one open-addressed array (linear probing, at most half
// full) whose slots hold the hash beside the entry, so a look-up in a large table touches
// one slot's cache line, where a node-based map would touch a bucket and a node. A child of
// an entry with few children is found on its list of children instead: nested prims are
// made one after another, so the entries a deep chain's look-ups read lie side by side.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace usd {

class PathTable {
 public:
  using Id = std::uint32_t;
  /// The pseudo-root "/", which adds no text to its children's paths ("/World" adds "/World").
  static constexpr Id kRoot = 0;

  PathTable();

  /// The entry whose path is `path`; none when there is none.
  std::optional<Id> find(std::string_view path) const;
  /// The entry of `path`, made with those of its prefixes that are missing.
  Id insert(std::string_view path);
  /// The entry whose path is `parent`'s followed by `text`, made when missing.
  Id insert_child(Id parent, std::string_view text);
  /// The entry whose path is `parent`'s followed by `text`; none when there is none.
  std::optional<Id> find_child(Id parent, std::string_view text) const;
  /// The child prim `name` of the prim or variant `parent`.
  Id insert_child_prim(Id parent, std::string_view name);
  std::optional<Id> find_child_prim(Id parent, std::string_view name) const;

  /// Calls `visit(child, name)` for each child prim of the prim or variant `parent`
  /// (not its properties or variant selections), newest first.
  template <class Visit>
  void for_each_child_prim(Id parent, Visit visit) const {
    const bool after_variant = is_variant(parent);
    for (Id child = entries_[parent].last_child; child != kNoEntry; child = entries_[child].previous_sibling) {
      std::string_view text = entries_[child].text;
      if (after_variant ? !text.starts_with('.') && !text.starts_with('{') : text.starts_with('/'))
        visit(child, after_variant ? text : text.substr(1));
    }
  }

  std::string text(Id id) const;
  Id parent(Id id) const { return entries_[id].parent; }
  /// Whether `id` is a variant selection ("{set=variant}"), whose child prims add no '/'.
  bool is_variant(Id id) const { return id != kRoot && entries_[id].text.ends_with('}'); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Id parent;
    std::string text;
    std::uint64_t hash;
    std::size_t length;
    /// The newest child and the child made before this entry under the same parent.
    Id last_child = kNoEntry;
    Id previous_sibling = kNoEntry;
    std::uint32_t child_count = 0;
  };
  struct Slot {
    std::uint64_t hash = 0;
    Id id = kNoEntry;
  };
  static constexpr Id kNoEntry = ~Id{0};
  /// Children of one entry up to which a look-up reads the list rather than the slots.
  static constexpr std::uint32_t kListedChildren = 4;
  std::deque<Entry> entries_;
  /// Every entry but the root, by the bucket of its hash; a power of two in size.
  std::vector<Slot> slots_;

  /// The entry of hash `hash` that `matches` accepts; none when there is none.
  template <class Matches>
  std::optional<Id> find_slot(std::uint64_t hash, Matches matches) const;
  /// Indexes the newest entry, doubling the slots first when they would be over half full.
  void index_last_entry();

  /// The text a child prim `name` of `parent` adds: "/name", or "name" after a variant.
  std::string child_prim_text(Id parent, std::string_view name) const;
  /// The entry among those of `hash` whose path is `path`.
  std::optional<Id> find_hashed(std::uint64_t hash, std::string_view path) const;
  bool has_path(Id id, std::string_view path) const;
};

/// Where the last element of an absolute path begins: "/A/B" → 2, "/A{v=x}" → 2,
/// "/A{v=x}B" → 7, "/A.p" → 2; 0 for a root prim and for text that has no element.
std::size_t last_element_start(std::string_view path);

}  // namespace usd

#include "usd/path_table.hpp"

#include <algorithm>
#include <utility>

namespace usd {
namespace {

constexpr std::uint64_t kBase = 0x100000001b3ull;

std::uint64_t extended(std::uint64_t hash, std::string_view text) {
  for (char c : text) hash = hash * kBase + static_cast<unsigned char>(c);
  return hash;
}

/// The bucket of a polynomial hash, whose low bits alone would spread short texts poorly
/// (splitmix64's finalizer).
std::size_t bucket_of(std::uint64_t hash) {
  hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ull;
  hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebull;
  return static_cast<std::size_t>(hash ^ (hash >> 31));
}

}  // namespace

std::size_t last_element_start(std::string_view path) {
  std::size_t start = 0;
  if (path.ends_with('}')) {
    std::size_t open = path.rfind('{');
    start = open == std::string_view::npos ? 0 : open;
  } else {
    for (char separator : {'/', '.'}) {
      std::size_t at = path.rfind(separator);
      if (at != std::string_view::npos) start = std::max(start, at);
    }
    if (std::size_t close = path.rfind('}'); close != std::string_view::npos) start = std::max(start, close + 1);
  }
  // The pseudo-root adds no text: "/A" is a root prim's own text, not "/" then "A".
  return path.substr(0, start) == "/" ? 0 : start;
}

PathTable::PathTable() { entries_.push_back({kRoot, "", 0, 0}); }

bool PathTable::has_path(Id id, std::string_view path) const {
  if (entries_[id].length != path.size()) return false;
  while (id != kRoot) {
    const Entry& entry = entries_[id];
    if (!path.ends_with(entry.text)) return false;
    path.remove_suffix(entry.text.size());
    id = entry.parent;
  }
  return path.empty();
}

template <class Matches>
std::optional<PathTable::Id> PathTable::find_slot(std::uint64_t hash, Matches matches) const {
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = bucket_of(hash) & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.id == kNoEntry) return std::nullopt;
    if (slot.hash == hash && matches(slot.id)) return slot.id;
  }
}

void PathTable::index_last_entry() {
  constexpr std::size_t kFirstSlots = 64;
  // The root is not indexed: entries_.size() - 1 entries, the newest included.
  if (2 * (entries_.size() - 1) > slots_.size()) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max(kFirstSlots, 2 * slots_.size())));
    for (const Slot& slot : old) {
      if (slot.id == kNoEntry) continue;
      std::size_t at = bucket_of(slot.hash) & (slots_.size() - 1);
      while (slots_[at].id != kNoEntry) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = slot;
    }
  }
  const Id id = static_cast<Id>(entries_.size() - 1);
  const std::uint64_t hash = entries_.back().hash;
  std::size_t at = bucket_of(hash) & (slots_.size() - 1);
  while (slots_[at].id != kNoEntry) at = (at + 1) & (slots_.size() - 1);
  slots_[at] = {hash, id};
}

std::optional<PathTable::Id> PathTable::find_hashed(std::uint64_t hash, std::string_view path) const {
  return find_slot(hash, [&](Id id) { return has_path(id, path); });
}

std::optional<PathTable::Id> PathTable::find(std::string_view path) const {
  if (path == "/") return kRoot;
  if (path.empty()) return std::nullopt;
  return find_hashed(extended(0, path), path);
}

std::optional<PathTable::Id> PathTable::find_child(Id parent, std::string_view text) const {
  const Entry& owner = entries_[parent];
  if (owner.child_count <= kListedChildren) {
    for (Id child = owner.last_child; child != kNoEntry; child = entries_[child].previous_sibling) {
      if (entries_[child].text == text) return child;
    }
    return std::nullopt;
  }
  std::uint64_t hash = extended(owner.hash, text);
  return find_slot(hash, [&](Id id) {
    const Entry& entry = entries_[id];
    return entry.parent == parent && entry.text == text;
  });
}

PathTable::Id PathTable::insert_child(Id parent, std::string_view text) {
  if (auto found = find_child(parent, text)) return *found;
  std::uint64_t hash = extended(entries_[parent].hash, text);
  Id id = static_cast<Id>(entries_.size());
  Entry& owner = entries_[parent];
  entries_.push_back({parent, std::string(text), hash, owner.length + text.size(), kNoEntry, owner.last_child});
  owner.last_child = id;
  ++owner.child_count;
  index_last_entry();
  return id;
}

std::string PathTable::child_prim_text(Id parent, std::string_view name) const {
  if (is_variant(parent)) return std::string(name);
  std::string text;
  text.reserve(name.size() + 1);
  return text.append("/").append(name);
}

PathTable::Id PathTable::insert_child_prim(Id parent, std::string_view name) {
  return insert_child(parent, child_prim_text(parent, name));
}

std::optional<PathTable::Id> PathTable::find_child_prim(Id parent, std::string_view name) const {
  return find_child(parent, child_prim_text(parent, name));
}

PathTable::Id PathTable::insert(std::string_view path) {
  if (path == "/") return kRoot;
  // The prefixes' hashes from one pass, then the missing elements from the longest prefix
  // already present: a deep path costs its length, not its length times its depth.
  std::vector<std::uint64_t> prefix_hash(path.size() + 1, 0);
  for (std::size_t i = 0; i < path.size(); ++i) prefix_hash[i + 1] = extended(prefix_hash[i], path.substr(i, 1));
  std::vector<std::size_t> starts;
  Id parent = kRoot;
  std::size_t end = path.size();
  while (end > 0) {
    std::string_view prefix = path.substr(0, end);
    if (auto found = find_hashed(prefix_hash[end], prefix)) {
      parent = *found;
      break;
    }
    starts.push_back(end);
    end = last_element_start(prefix);
  }
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    std::size_t start = last_element_start(path.substr(0, *it));
    parent = insert_child(parent, path.substr(start, *it - start));
  }
  return parent;
}

std::string PathTable::text(Id id) const {
  if (id == kRoot) return "/";
  std::string out(entries_[id].length, '\0');
  std::size_t end = out.size();
  for (; id != kRoot; id = entries_[id].parent) {
    const std::string& text = entries_[id].text;
    end -= text.size();
    std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return out;
}

}  // namespace usd

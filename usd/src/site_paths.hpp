#pragma once

// The paths of the sites a composition indexes. Each entry is a whole path or its parent
// entry and the text it adds ("/Name"; "Name" after a variant selection), so a child
// site's path costs its own name, not a copy of its parent's path, whose length grows with
// the depth. The text is put together only where it is shown or compared with arcs' paths.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace usd {

class SitePaths {
 public:
  using Id = std::uint32_t;

  /// An entry whose path is `path`.
  Id add(std::string_view path);
  /// An entry whose path is that of the child prim `name` of `parent`'s.
  Id add_child_prim(Id parent, std::string_view name);
  std::string text(Id id) const;
  /// Whether the two entries' paths are the same text.
  bool same(Id a, Id b) const { return a == b || text(a) == text(b); }

 private:
  static constexpr Id kWhole = UINT32_MAX;
  struct Entry {
    /// `kWhole` where `text` is the whole path.
    Id parent;
    std::string text;
  };
  std::vector<Entry> entries_;
};

}  // namespace usd

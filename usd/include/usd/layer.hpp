#pragma once

// A USD layer: its specs by path, each with its fields under their USD field names
// (specifier, typeName, primChildren, default, targetPaths, ...).

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "usd/path_table.hpp"
#include "usd/value.hpp"

namespace usd {

enum class SpecType { PseudoRoot, Prim, Attribute, Relationship, VariantSet, Variant };

std::string_view spec_type_name(SpecType type);

struct Spec {
  SpecType type = SpecType::Prim;
  std::map<std::string, Value> fields;
  /// The line an attribute's default value is written on, in a text layer; 0 where the
  /// layer has no lines (crate files) or this prim or property gives no default value.
  std::size_t default_line = 0;

  const Value* field(const std::string& name) const;
};

/// A layer's records of opinions by path, the paths held once per prefix in a `PathTable`: the full
/// paths of nested prims would take memory growing with the square of their depth.
class SpecMap {
 public:
  using Id = PathTable::Id;

  /// A record's path entry, the record of the path's opinions, and whether it was put there just now.
  struct Placed {
    Id id;
    Spec* spec;
    bool inserted;
  };

  /// The opinions recorded at `path`, an empty record made when missing.
  Spec& operator[](std::string_view path) { return *try_emplace(path).spec; }
  /// `spec` put at `path` unless a record is there already.
  Placed try_emplace(std::string_view path, Spec spec = {}) { return place(paths_.insert(path), std::move(spec)); }
  /// `spec` put at the path `parent`'s followed by `text` (".name", "{set=}"), as `try_emplace`.
  Placed try_emplace_child(Id parent, std::string_view text, Spec spec = {}) {
    return place(paths_.insert_child(parent, text), std::move(spec));
  }
  /// `spec` put at the child prim `name` of the prim or variant `parent`, as `try_emplace`.
  Placed try_emplace_child_prim(Id parent, std::string_view name, Spec spec) {
    return place(paths_.insert_child_prim(parent, name), std::move(spec));
  }
  const Spec* find(std::string_view path) const;
  /// The record at the path entry `id`; none when the path is only a prefix of recorded paths.
  const Spec* at(Id id) const { return id < slots_.size() && slots_[id] ? &*slots_[id] : nullptr; }

  const PathTable& paths() const { return paths_; }
  std::string path(Id id) const { return paths_.text(id); }
  /// The number of records.
  std::size_t size() const { return size_; }
  /// Each record with its path, in no fixed order (dumps and writers; the paths are built).
  std::vector<std::pair<std::string, const Spec*>> entries() const;

 private:
  PathTable paths_;
  /// By path entry; a prefix that has no record of its own has none. A deque, so that a
  /// record stays where it is while others are added.
  std::deque<std::optional<Spec>> slots_;
  std::size_t size_ = 0;

  Placed place(Id id, Spec spec);
};

struct Layer {
  /// The file the layer was read from, as given to the reader.
  std::string identifier;
  /// Paths such as "/", "/World", "/World.size", "/World{shape=}", "/World{shape=box}Cube".
  SpecMap specs;
  /// The line each field of the layer's own metadata (the pseudo-root's) is written on, in
  /// a text layer; none in a crate.
  std::map<std::string, std::size_t, std::less<>> metadata_lines;

  const Spec* spec(std::string_view path) const;

  /// One line for each spec in path order ("<path> <spec type>"), then one indented line per
  /// field in name order ("  <field> = <type> <value>").
  std::string dump() const;
};

}  // namespace usd

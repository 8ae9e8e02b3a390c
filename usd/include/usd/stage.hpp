#pragma once

// A composed stage: every prim with the opinions of all its layers and arcs resolved.
// Only authored opinions appear; nothing falls back to schema defaults.

#include <cstddef>
#include <deque>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "usd/composition_error.hpp"
#include "usd/layer.hpp"
#include "usd/parse_error.hpp"
#include "usd/path_table.hpp"

namespace usd {

class LayerCache;
class PathTexts;

struct Property {
  std::string name;
  SpecType type = SpecType::Attribute;
  /// The authored value type ("float3", ...); empty for relationships.
  std::string type_name;
  /// The strongest authored default value (a None value when blocked); none when no
  /// opinion authors one.
  std::optional<Value> default_value;
  /// Where `default_value` is written: the file of its layer (kept by the stage) and its
  /// line there, 0 when the layer has no lines; no file when there is no default value.
  const std::string* default_file = nullptr;
  std::size_t default_line = 0;
  /// Samples of the strongest opinion that has any; none when none has.
  std::optional<std::size_t> time_sample_count;
  /// Relationship targets or attribute connections in the stage's namespace.
  std::vector<std::string> targets;
  /// Every other field, strongest opinion first.
  std::map<std::string, Value> metadata;
};

struct Prim {
  /// The prim's absolute path, a view of text its stage keeps: a prim's path shares its
  /// text with its parent's where the stage can (see `PathTexts`).
  std::string_view path;
  /// The parent prim, in the same stage; none for the pseudo-root.
  const Prim* parent = nullptr;
  /// "def", "over" or "class": the strongest def or class, else over.
  std::string specifier;
  std::string type_name;
  std::vector<std::string> api_schemas;
  /// False when the strongest "active" opinion says so.
  bool active = true;
  /// The prim and all its ancestors are def or class (not only over).
  bool defined = false;
  /// The prim or an ancestor is a class.
  bool abstract = false;
  /// Payloads are always loaded.
  bool loaded = true;
  std::vector<std::string> children;
  /// The composed prims of `children`, in the same order.
  std::vector<const Prim*> child_prims;
  std::vector<Property> properties;
  /// Every other field, strongest opinion first.
  std::map<std::string, Value> metadata;

  const Property* property(const std::string& name) const;
};

/// Prims a default traversal visits: active, loaded, defined and not abstract.
inline bool is_default_traversed(const Prim& prim) {
  return prim.active && prim.loaded && prim.defined && !prim.abstract;
}

class Stage {
 public:
  /// Opens and composes the stage of a layer file, text or crate. A root layer that cannot be read or
  /// does not parse is the error; composition problems are listed in `errors`.
  static std::expected<Stage, ParseError> open(const std::filesystem::path& file);

  Stage(Stage&&) noexcept;
  Stage& operator=(Stage&&) noexcept;
  ~Stage();

  /// The root layer's file.
  const std::string& path() const { return path_; }
  /// The prim at an absolute path; "/" is the pseudo-root. None when there is none.
  const Prim* prim(std::string_view path) const;
  /// A field of the root layer's pseudo-root ("defaultPrim", "upAxis", "metersPerUnit").
  const Value* metadata(const std::string& key) const;
  /// The line a field of the root layer's metadata is written on; 0 for a crate or a field
  /// not written.
  std::size_t metadata_line(const std::string& key) const;
  const std::vector<CompositionError>& errors() const { return errors_; }

  /// Depth-first pre-order from the pseudo-root's children, children in composed order;
  /// a prim failing `keep` is left out with its whole subtree.
  template <class Keep>
  std::vector<const Prim*> traverse(Keep keep) const {
    // The prims whose children are being visited wait on an explicit stack, each with
    // the index of its next child.
    std::vector<const Prim*> out;
    std::vector<std::pair<const Prim*, std::size_t>> open{{prim("/"), 0}};
    while (!open.empty()) {
      auto& [parent, next] = open.back();
      if (next == parent->child_prims.size()) {
        open.pop_back();
        continue;
      }
      const Prim* child = parent->child_prims[next++];
      if (!keep(*child)) continue;
      out.push_back(child);
      open.emplace_back(child, 0);
    }
    return out;
  }

 private:
  Stage();

  std::string path_;
  /// The layers, while the stage is composed: its prims keep copies of the opinions they
  /// use, so the layers go once it is.
  std::unique_ptr<LayerCache> cache_;
  const Layer* root_layer_ = nullptr;
  /// The fields of the root layer's pseudo-root.
  std::map<std::string, Value> root_fields_;
  std::map<std::string, std::size_t, std::less<>> root_field_lines_;
  /// The prims' paths, the prims, which never move, and their index by path: a path table
  /// whose entries are made from their parents', so that indexing a deep prim does not
  /// read (or hash) its whole path.
  std::unique_ptr<PathTexts> path_texts_;
  std::deque<Prim> prim_storage_;
  PathTable prim_paths_;
  std::vector<const Prim*> prims_by_entry_;
  std::vector<CompositionError> errors_;
  /// The files of the layers whose default values the properties hold; their nodes never move.
  std::set<std::string, std::less<>> value_files_;

  friend class StageComposer;
};

}  // namespace usd

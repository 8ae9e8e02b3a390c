#pragma once

// A USD layer: its specs by path, each with its fields under their USD field names
// (specifier, typeName, primChildren, default, targetPaths, ...).

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "usd/value.hpp"

namespace usd {

enum class SpecType { PseudoRoot, Prim, Attribute, Relationship, VariantSet, Variant };

std::string_view spec_type_name(SpecType type);

struct Spec {
  SpecType type = SpecType::Prim;
  std::map<std::string, Value> fields;

  const Value* field(const std::string& name) const;
};

struct Layer {
  /// The file the layer was read from, as given to the reader.
  std::string identifier;
  /// Paths such as "/", "/World", "/World.size", "/World{shape=}", "/World{shape=box}Cube".
  /// Hashed rather than ordered: the paths of nested prims share long prefixes, which an
  /// ordered map compares again at every step of every look-up.
  std::unordered_map<std::string, Spec> specs;

  const Spec* spec(const std::string& path) const;

  /// One line for each spec in path order ("<path> <spec type>"), then one indented line per
  /// field in name order ("  <field> = <type> <value>").
  std::string dump() const;
};

}  // namespace usd

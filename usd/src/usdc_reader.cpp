#include "usd/usdc_reader.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "crate_file.hpp"
#include "crate_values.hpp"
#include "tarven_utils/text.hpp"
#include "usd/usda_reader.hpp"
#include "usd/value_type.hpp"

namespace usd {

using tarven_utils::text::debug_excerpt;
using tarven_utils::text::path_excerpt;

namespace {

using crate::fail;
using crate::Where;

constexpr std::uint32_t kFieldSetEnd = 0xFFFFFFFFu;

// USDC file format, "Sections > Specs": 1 attribute, 6 prim, 7 pseudo-root,
// 8 relationship, 10 variant, 11 variant set.
SpecType spec_type(std::uint32_t type, const std::string& path, Where where) {
  switch (type) {
    case 1:
      return SpecType::Attribute;
    case 6:
      return SpecType::Prim;
    case 7:
      return SpecType::PseudoRoot;
    case 8:
      return SpecType::Relationship;
    case 10:
      return SpecType::Variant;
    case 11:
      return SpecType::VariantSet;
    default:
      fail(where, fmt::format("spec {} has the unsupported type {}", path_excerpt(path), type));
  }
}

/// The path's last element decides which spec types it can hold.
bool path_fits(SpecType type, const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  std::size_t slash = path.rfind('/');
  std::size_t brace = path.rfind('}');
  std::size_t last = (brace != std::string::npos && brace > slash) ? brace : slash;
  bool property = path.find('.', last) != std::string::npos;
  switch (type) {
    case SpecType::PseudoRoot:
      return path == "/";
    case SpecType::Prim:
      return path != "/" && !property && !path.ends_with('}');
    case SpecType::Attribute:
    case SpecType::Relationship:
      return property;
    case SpecType::Variant:
      return path.ends_with('}') && !path.ends_with("=}");
    case SpecType::VariantSet:
      return path.ends_with("=}");
  }
  return false;
}

/// An attribute's values carry its declared type name ("point3f[]", "color3f") when their
/// data has that type's shape; a crate stores only the shape.
void name_attribute_values(Spec& spec) {
  const Value* declared = spec.field("typeName");
  const std::string* type_name = declared ? declared->get<std::string>() : nullptr;
  if (!type_name) return;
  auto wanted = find_value_type(*type_name);
  auto rename = [&](Value& value) {
    auto stored = find_value_type(value.type);
    bool same_shape = wanted && stored && wanted->element == stored->element && wanted->width == stored->width &&
                      wanted->rows == stored->rows && wanted->is_array == stored->is_array;
    bool untyped = value.type.empty() && (value.is_none() || (!wanted && value.get<Unknown>()));
    if (same_shape || untyped) value.type = *type_name;
  };
  for (auto& [name, value] : spec.fields) {
    if (name == "default") rename(value);
  }
}

Layer build_layer(std::string_view bytes, const std::string& file) {
  crate::CrateFile crate = crate::read_crate_file(bytes);
  crate::ValueReader values(bytes, crate);
  Layer layer;
  layer.identifier = file;
  for (const crate::SpecEntry& entry : crate.specs) {
    const std::string& path = crate.path(entry.path, crate.spec_paths_at);
    if (path.empty()) fail(crate.spec_paths_at, fmt::format("a spec names the empty path {}", entry.path));
    SpecType type = spec_type(entry.type, path, crate.spec_types_at);
    if (!path_fits(type, path))
      fail(crate.spec_types_at, fmt::format("spec {} cannot be a {}", path_excerpt(path), spec_type_name(type)));
    Spec spec{type, {}};
    for (std::size_t i = entry.field_set; crate.field_sets[i] != kFieldSetEnd; ++i) {
      const std::string& name = crate.tokens[crate.fields[crate.field_sets[i]].token];
      try {
        spec.fields.insert_or_assign(name, values.read_field(crate.field_sets[i]));
      } catch (const crate::CrateError& error) {
        throw crate::CrateError(fmt::format("{} (field {} of {})", error.what(), debug_excerpt(name, ""), path_excerpt(path)));
      }
    }
    if (type == SpecType::Attribute) name_attribute_values(spec);
    if (!layer.specs.try_emplace(path, std::move(spec)).inserted)
      fail(crate.spec_paths_at, fmt::format("spec {} is given twice", path_excerpt(path)));
  }
  return layer;
}

}  // namespace

bool is_usdc(std::string_view bytes) { return bytes.starts_with("PXR-USDC"); }

std::expected<Layer, ParseError> parse_usdc(std::string_view bytes, const std::string& file) {
  try {
    return build_layer(bytes, file);
  } catch (const crate::CrateError& error) {
    return std::unexpected(ParseError{file, 0, 0, std::string("invalid USD crate file: ") + error.what()});
  }
}

std::expected<Layer, ParseError> read_layer_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(ParseError{path.string(), 1, 1, "cannot read the file"});
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  if (is_usdc(text)) return parse_usdc(text, path.string());
  return parse_usda(text, path.string());
}

}  // namespace usd

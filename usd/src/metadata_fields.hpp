#pragma once

// Metadata keys of the text form and the fields and types they are stored as.

#include <optional>
#include <string_view>

namespace usd {

enum class MetadataForm {
  Typed,             // one value of `type`
  TokenListOp,       // apiSchemas
  StringListOp,      // variantSets
  PathListOp,        // inherits, specializes
  ArcListOp,         // references, payload
  VariantSelection,  // variants
  SubLayers,         // subLayers with their offsets
};

struct MetadataField {
  std::string_view field;
  MetadataForm form;
  std::string_view type;
};

/// The field a metadata key is stored as; none for a key this reader does not know,
/// which keeps its value untyped under its own name.
std::optional<MetadataField> find_metadata_field(std::string_view key);

}  // namespace usd

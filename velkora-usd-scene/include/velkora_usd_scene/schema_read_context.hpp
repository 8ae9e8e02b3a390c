#pragma once

#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace velkora_usd_scene {

/// An attribute that a schema read found authored but does not convert.
struct UsdUnsupportedAuthoredAttr {
  std::string prim_path;
  std::string schema;
  std::string attribute;

  bool operator==(const UsdUnsupportedAuthoredAttr&) const = default;
};

/// What one read pass found authored and left unconverted, in the order it was found.
/// It keeps every record, repeats included; the converter's diagnostics count each once.
struct UsdSchemaReadContext {
  std::vector<UsdUnsupportedAuthoredAttr> unsupported_attrs;

  void record_unsupported_authored_attr(std::string_view prim_path, std::string_view schema_name,
                                        std::string attribute_name) {
    unsupported_attrs.push_back(
        {std::string(prim_path), std::string(schema_name), std::move(attribute_name)});
  }
};

}  // namespace velkora_usd_scene

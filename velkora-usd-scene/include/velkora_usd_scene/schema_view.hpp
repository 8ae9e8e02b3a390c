#pragma once

// Views through which schema readers read one schema of one prim: the prim with the
// shared stage. A view type per kind of schema lookup: typed (the prim's type name),
// single-apply API (the exact name among the applied schemas) and multiple-apply API
// (every applied "<name>:<instance>").

#include <algorithm>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "usd/stage.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/usd_attribute.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace velkora_usd_scene {

/// A schema name usable as a template argument.
template <std::size_t N>
struct SchemaName {
  char text[N];
  constexpr SchemaName(const char (&name)[N]) { std::copy_n(name, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

/// One prim of a stage; the view keeps the stage alive.
class UsdSchemaView {
 public:
  UsdSchemaView(std::shared_ptr<const usd::Stage> stage, const usd::Prim& prim)
      : stage_(std::move(stage)), prim_(&prim) {}

  std::string_view prim_path() const { return prim_->path; }
  const usd::Prim& prim() const { return *prim_; }
  const std::shared_ptr<const usd::Stage>& stage() const { return stage_; }
  /// The attribute of exactly this name, whether or not it exists.
  UsdAttribute attribute(std::string name) const { return UsdAttribute(stage_, *prim_, std::move(name)); }
  /// The targets of the relationship of exactly this name, in authored order; empty when
  /// the prim has no such relationship.
  std::vector<std::string> relationship_targets(const std::string& name) const;

 private:
  std::shared_ptr<const usd::Stage> stage_;
  const usd::Prim* prim_;
};

/// The prim of a path (a property path names its prim); none when the stage has no such
/// prim; an error when the text is not an absolute path.
std::expected<std::optional<UsdSchemaView>, MessageError> schema_view_of(const UsdStage& stage, std::string_view path);

/// A prim whose type name is `TypeName`.
template <SchemaName TypeName>
struct UsdTypedSchemaView : UsdSchemaView {
  static constexpr std::string_view type_name = TypeName.view();

  static std::expected<std::optional<UsdTypedSchemaView>, MessageError> get(const UsdStage& stage,
                                                                            std::string_view prim_path) {
    auto view = schema_view_of(stage, prim_path);
    if (!view) return std::unexpected(view.error());
    if (!*view || (*view)->prim().type_name != type_name) return std::nullopt;
    return UsdTypedSchemaView{std::move(**view)};
  }
};

/// A prim with the single-apply API schema `ApiName` among its applied schemas.
template <SchemaName ApiName>
struct UsdSingleApplyApiView : UsdSchemaView {
  static constexpr std::string_view schema_name = ApiName.view();

  static std::expected<std::optional<UsdSingleApplyApiView>, MessageError> get(const UsdStage& stage,
                                                                               std::string_view prim_path) {
    auto view = schema_view_of(stage, prim_path);
    if (!view) return std::unexpected(view.error());
    if (!*view) return std::nullopt;
    const auto& applied = (*view)->prim().api_schemas;
    if (std::find(applied.begin(), applied.end(), schema_name) == applied.end()) return std::nullopt;
    return UsdSingleApplyApiView{std::move(**view)};
  }
};

/// One applied instance "<ApiName>:<instance_name>" of a multiple-apply API schema; the
/// instance name may be empty here.
template <SchemaName ApiName>
struct UsdMultipleApplyApiView : UsdSchemaView {
  static constexpr std::string_view schema_name = ApiName.view();
  std::string instance_name;

  /// Every instance, in the order of the prim's applied schema list.
  static std::expected<std::vector<UsdMultipleApplyApiView>, MessageError> get_all(const UsdStage& stage,
                                                                                   std::string_view prim_path) {
    auto view = schema_view_of(stage, prim_path);
    if (!view) return std::unexpected(view.error());
    std::vector<UsdMultipleApplyApiView> out;
    if (!*view) return out;
    std::string prefix = std::string(schema_name) + ":";
    for (const std::string& applied : (*view)->prim().api_schemas) {
      if (applied.starts_with(prefix)) out.push_back({**view, applied.substr(prefix.size())});
    }
    return out;
  }
};

}  // namespace velkora_usd_scene

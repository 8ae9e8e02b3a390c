#pragma once

// How schema readers are written and called. A reader is a record type with static
// functions only:
//   - a typed (IsA) schema reader has `View` (a `UsdTypedSchemaView`) and
//     `read_typed_schema_view(stage, view, context)`;
//   - a single-apply API reader has `View` (with a static `get(stage, prim_path)`) and
//     `read_api_schema_view(view, context)`, and may replace the lookup by defining its
//     own `read_api_schema(stage, prim_path, context)`;
//   - a multiple-apply API reader has `View` (with a static `get_all(stage, prim_path)`)
//     and `read_api_schema_instance_view(view)`.
// The stage passes call every record through `read(stage, prim_path, context)` (none when
// the prim does not carry the schema); body and joint records add `exists`.

#include <concepts>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "velkora_usd_scene/attribute_readers.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/schema_read_context.hpp"
#include "velkora_usd_scene/schema_view.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace velkora_usd_scene {

template <class R>
using SchemaRead = std::expected<std::optional<R>, MessageError>;

template <class R>
concept UsdSchemaData = requires(const UsdStage& stage, std::string_view prim_path, UsdSchemaReadContext& context) {
  { R::read(stage, prim_path, context) } -> std::same_as<SchemaRead<R>>;
};

template <class R>
concept UsdTypedSchemaReader = requires(const UsdStage& stage, const typename R::View& view,
                                        UsdSchemaReadContext& context) {
  { R::read_typed_schema_view(stage, view, context) } -> std::same_as<std::expected<R, MessageError>>;
};

template <class R>
concept UsdSingleApplyApiReader = requires(const typename R::View& view, UsdSchemaReadContext& context) {
  { R::read_api_schema_view(view, context) } -> std::same_as<std::expected<R, MessageError>>;
};

template <class R>
concept UsdMultipleApplyApiReader = requires(const typename R::View& view) {
  { R::read_api_schema_instance_view(view) } -> std::same_as<std::expected<R, MessageError>>;
};

/// The typed schema of the prim, read; none when the prim is not of the view's type.
template <UsdTypedSchemaReader R>
SchemaRead<R> read_typed_schema(const UsdStage& stage, std::string_view prim_path, UsdSchemaReadContext& context) {
  auto view = R::View::get(stage, prim_path);
  if (!view) return std::unexpected(view.error());
  if (!*view) return std::nullopt;
  auto record = R::read_typed_schema_view(stage, **view, context);
  if (!record) return std::unexpected(record.error());
  return std::move(*record);
}

/// The single-apply API schema of the prim, read; none when it is not applied. A reader
/// with its own `read_api_schema` answers instead.
template <UsdSingleApplyApiReader R>
SchemaRead<R> read_api_schema(const UsdStage& stage, std::string_view prim_path, UsdSchemaReadContext& context) {
  if constexpr (requires { R::read_api_schema(stage, prim_path, context); }) {
    return R::read_api_schema(stage, prim_path, context);
  } else {
    auto view = R::View::get(stage, prim_path);
    if (!view) return std::unexpected(view.error());
    if (!*view) return std::nullopt;
    auto record = R::read_api_schema_view(**view, context);
    if (!record) return std::unexpected(record.error());
    return std::move(*record);
  }
}

/// Every applied instance of a multiple-apply API schema, read in applied order; the
/// first error ends the read.
template <UsdMultipleApplyApiReader R>
std::expected<std::vector<R>, MessageError> read_api_schema_instances(const UsdStage& stage,
                                                                      std::string_view prim_path) {
  auto views = R::View::get_all(stage, prim_path);
  if (!views) return std::unexpected(views.error());
  std::vector<R> records;
  for (const auto& view : *views) {
    auto record = R::read_api_schema_instance_view(view);
    if (!record) return std::unexpected(record.error());
    records.push_back(std::move(*record));
  }
  return records;
}

/// Base of a typed reader that gives it the passes' `read`.
template <class R>
struct UsdTypedSchemaData {
  static SchemaRead<R> read(const UsdStage& stage, std::string_view prim_path, UsdSchemaReadContext& context) {
    return read_typed_schema<R>(stage, prim_path, context);
  }
};

/// Records, in the order given, each of the view's attributes that is authored as an
/// unsupported attribute of `schema`; an error ends the recording.
std::expected<void, MessageError> record_unsupported_authored_attrs(const UsdSchemaView& view, std::string_view schema,
                                                                    std::span<const UsdAttribute> attributes,
                                                                    UsdSchemaReadContext& context);

}  // namespace velkora_usd_scene

#include "usd2vsd_rs/convert/pending_schemas.hpp"

#include "usd/stage.hpp"

namespace usd2vsd_rs {
namespace {

using velkora_usd_scene::MessageError;
using velkora_usd_scene::UsdSchemaReadContext;
using velkora_usd_scene::UsdStage;

/// Appends the prim's record of `R`, when it has one, to `out` as `make` turns it.
template <class R, class Out, class Make>
std::expected<void, MessageError> collect(const UsdStage& stage, std::string_view path,
                                          UsdSchemaReadContext& context, Out& out, Make make) {
  auto record = R::read(stage, path, context);
  if (!record) return std::unexpected(record.error());
  if (*record) out.push_back(make(std::move(**record)));
  return {};
}

std::expected<void, MessageError> collect_prim(const UsdStage& stage, std::string_view path,
                                               UsdSchemaReadContext& context, PendingSchemas& pending) {
  auto as_is = [](auto record) { return record; };
  auto body = collect<velkora_usd_scene::UsdPhysicsBody>(
      stage, path, context, pending.bodies,
      [&](velkora_usd_scene::UsdPhysicsBody record) { return PendingRigidBody{path, std::move(record)}; });
  if (!body) return body;
  auto joint = collect<velkora_usd_scene::UsdPhysicsJoint>(stage, path, context, pending.joints, as_is);
  if (!joint) return joint;
  auto material = collect<velkora_usd_scene::UsdMaterial>(stage, path, context, pending.materials, as_is);
  if (!material) return material;
  return collect<velkora_usd_scene::UsdGeometry>(stage, path, context, pending.geometries, as_is);
}

}  // namespace

std::expected<PendingSchemas, MessageError> collect_pending_schemas(const UsdStage& stage,
                                                                    const std::filesystem::path& source_path,
                                                                    diagnostic::ConverterDiagnostics& diagnostics) {
  PendingSchemas pending;
  for (const usd::Prim* prim : stage.prims()) {
    UsdSchemaReadContext context;
    auto read = collect_prim(stage, prim->path, context, pending);
    if (!read) return std::unexpected(read.error());
    diagnostics.record_schema_context(source_path, context);
  }
  return pending;
}

}  // namespace usd2vsd_rs

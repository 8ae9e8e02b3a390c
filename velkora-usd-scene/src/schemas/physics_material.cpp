/*
 * Reads the physics settings of a material prim from two applied schemas, the standard physics one
 * and the PhysX one. Both turn a table of attribute names and field pointers into a record through
 * one shared number reader. The PhysX read first reports authored attributes that it does not
 * keep, then reads its values. The combined read gives a record if at least one schema is applied
 * and an absent result if neither is.
 */
#include "velkora_usd_scene/schemas/physics_material.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velkora_usd_scene {
namespace {

/// Reads the named numbers in order into the fields; the first failing read ends it.
template <class Record, std::size_t N>
std::expected<Record, MessageError> read_numbers(const UsdSchemaView& view,
                                                 const std::pair<const char*, std::optional<double> Record::*> (&fields)[N]) {
  // The record is returned only when the loop finishes, so a failing number leaves no half-filled
  // record behind.
  Record record;
  for (const auto& [name, field] : fields) {
    auto value = numeric_attribute(view.attribute(name));
    if (!value) return std::unexpected(value.error());
    record.*field = *value;
  }
  return record;
}

}  // namespace

std::expected<UsdPhysicsMaterialApi, MessageError> UsdPhysicsMaterialApi::read_api_schema_view(const View& view,
                                                                                               UsdSchemaReadContext&) {
  using M = UsdPhysicsMaterialApi;
  // The names carry their full namespace, as these schemas have no instance name to insert. Adding
  // another number takes an entry here and an optional double field in the record.
  static constexpr std::pair<const char*, std::optional<double> M::*> kFields[] = {
      {"physics:dynamicFriction", &M::dynamic_friction},
      {"physics:staticFriction", &M::static_friction},
      {"physics:restitution", &M::restitution},
      {"physics:density", &M::density},
  };
  return read_numbers<M>(view, kFields);
}

// Has three outcomes to keep apart: an error, an empty optional when the base lookup finds no
// view, and the view wrapped in this type.
std::expected<std::optional<PhysxMaterialApiView>, MessageError> PhysxMaterialApiView::get(const UsdStage& stage,
                                                                                           std::string_view prim_path) {
  auto view = UsdSingleApplyApiView::get(stage, prim_path);
  if (!view) return std::unexpected(view.error());
  if (!*view) return std::nullopt;
  return PhysxMaterialApiView{std::move(**view)};
}

std::expected<PhysxMaterialApi, MessageError> PhysxMaterialApi::read_api_schema_view(const View& view,
                                                                                     UsdSchemaReadContext&) {
  using M = PhysxMaterialApi;
  static constexpr std::pair<const char*, std::optional<double> M::*> kFields[] = {
      {"physxMaterial:compliantContactStiffness", &M::compliant_contact_stiffness},
      {"physxMaterial:compliantContactDamping", &M::compliant_contact_damping},
  };
  auto record = read_numbers<M>(view, kFields);
  if (!record) return record;
  // Read apart from the table, whose entries point to optional doubles and so cannot hold a
  // switch. An unauthored switch stays absent rather than becoming false.
  auto spring = bool_attribute(view.attribute("physxMaterial:compliantContactAccelerationSpring"));
  if (!spring) return std::unexpected(spring.error());
  record->compliant_contact_acceleration_spring = *spring;
  return record;
}

SchemaRead<PhysxMaterialApi> PhysxMaterialApi::read_api_schema(const UsdStage& stage, std::string_view prim_path,
                                                               UsdSchemaReadContext& context) {
  auto view = View::get(stage, prim_path);
  if (!view) return std::unexpected(view.error());
  if (!*view) return std::nullopt;
  std::vector<UsdAttribute> combine_modes;
  for (std::string_view name : View::unsupported_attribute_names) combine_modes.push_back((*view)->attribute(std::string(name)));
  // Reporting happens before the values are read, and an error while checking these attributes
  // fails the read just as a bad value does.
  auto recorded = record_unsupported_authored_attrs(**view, View::schema_name, combine_modes, context);
  if (!recorded) return std::unexpected(recorded.error());
  // The view already in hand is passed on, so the schema is not looked up a second time for the
  // values.
  auto record = read_api_schema_view(**view, context);
  if (!record) return std::unexpected(record.error());
  return std::move(*record);
}

SchemaRead<UsdPhysicsMaterial> UsdPhysicsMaterial::read(const UsdStage& stage, std::string_view prim_path,
                                                        UsdSchemaReadContext& context) {
  auto material_api = read_api_schema<UsdPhysicsMaterialApi>(stage, prim_path, context);
  if (!material_api) return std::unexpected(material_api.error());
  auto physx_material_api = read_api_schema<PhysxMaterialApi>(stage, prim_path, context);
  if (!physx_material_api) return std::unexpected(physx_material_api.error());
  // Both schemas are optional, but a prim with neither gives no record, so callers can tell it
  // from a material whose numbers are all unauthored.
  if (!*material_api && !*physx_material_api) return std::nullopt;
  // The arrow reaches through the expected to the optional inside, so value_or fills in a default
  // record for a schema that was not applied. A prim with just the PhysX schema still gets a
  // standard half, with no friction, restitution or density set.
  return UsdPhysicsMaterial{material_api->value_or(UsdPhysicsMaterialApi{}),
                            physx_material_api->value_or(PhysxMaterialApi{})};
}

}  // namespace velkora_usd_scene

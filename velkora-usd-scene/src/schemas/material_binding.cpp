/*
 * Resolves which material a prim is bound to, once for all purposes and once for physics. The read
 * collects the prim and its ancestors, nearest first, then walks that chain for each purpose; each
 * prim offers at most one candidate, and a farther one replaces a nearer one only if its
 * relationship is marked stronger than descendants. On a single prim a matching collection binding
 * comes before the direct one. Both walks share one membership cache, and an error from either
 * ends the read. The physics result falls back to the all-purpose one.
 */
#include "velkora_usd_scene/schemas/material_binding.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "usd/path.hpp"

namespace velkora_usd_scene {
namespace {

constexpr std::string_view kDirectBinding = "material:binding";
// The closing colon keeps the direct binding "material:binding" and its purpose forms, such as
// "material:binding:physics", from matching this prefix.
constexpr std::string_view kCollectionBindingPrefix = "material:binding:collection:";
constexpr std::string_view kStrongerThanDescendants = "strongerThanDescendants";

// What one prim of the chain offers. The strength matters only when a nearer prim has already
// offered a material.
struct Candidate {
  std::string material_path;
  bool stronger_than_descendants;
};

struct CollectionBinding {
  std::string collection_path;
  std::string material_path;
  std::string relationship_path;
};

// The root path "/" is refused along with paths that name no prim. The pointer is borrowed from
// the stage, so it must not outlive it.
std::expected<const usd::Prim*, MessageError> prim_of(const UsdStage& stage, std::string_view path) {
  const usd::Prim* prim = stage.stage()->prim(std::string(path));
  if (!prim || path == "/") return std::unexpected(MessageError{fmt::format("no prim at {}", path)});
  return prim;
}

/// The purpose of a collection binding's name after the prefix: "<purpose>:<collection>"
/// binds for the purpose, any other number of parts for all purposes.
std::string_view collection_binding_purpose(std::string_view rest) {
  // After the prefix, "physics:metal" has one colon and gives "physics"; "metal" has none and
  // "a:b:c" has two, so both give the empty purpose. The result points into the argument's text.
  if (std::count(rest.begin(), rest.end(), ':') != 1) return {};
  return rest.substr(0, rest.find(':'));
}

/// The collection bindings of a prim for a purpose, in property order; a binding with
/// other than two targets (collection, material) is passed over.
std::vector<CollectionBinding> collection_bindings(const usd::Prim& prim, std::string_view purpose) {
  std::vector<CollectionBinding> out;
  for (const usd::Property& property : prim.properties) {
    std::string_view name = property.name;
    if (!name.starts_with(kCollectionBindingPrefix) || property.type != usd::SpecType::Relationship) continue;
    // The purposes must be equal: a walk for "physics" does not pick up an all-purpose binding
    // here, and the all-purpose walk does not pick up a physics one.
    if (collection_binding_purpose(name.substr(kCollectionBindingPrefix.size())) != purpose) continue;
    if (property.targets.size() != 2) continue;
    out.push_back({property.targets[0], property.targets[1], usd::property_path(prim.path, property.name)});
  }
  return out;
}

/// The collection a path "<prim>.collection:<name>" names; none for any other path.
std::optional<usd::Collection> collection_at(const UsdStage& stage, const std::string& path) {
  // For "/World.collection:metal" the dot is at 6, so the prim path is "/World" and the collection
  // name is "metal". A path ending right after "collection:" names nothing and is turned away
  // below.
  std::size_t dot = path.find('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string_view property = std::string_view(path).substr(dot + 1);
  constexpr std::string_view prefix = "collection:";
  if (!property.starts_with(prefix) || property.size() == prefix.size()) return std::nullopt;
  return usd::find_collection(*stage.stage(), path.substr(0, dot), std::string(property.substr(prefix.size())));
}

// Returns a reference into the cache, so it is good only while that entry stays there.
const std::optional<usd::Collection>& membership_of(const UsdStage& stage, const std::string& collection_path,
                                                    CollectionMembershipCache& cache) {
  auto found = cache.find(collection_path);
  // A path that names no collection is stored too, as an empty optional, so asking for it again
  // does not repeat the lookup.
  if (found == cache.end()) found = cache.emplace(collection_path, collection_at(stage, collection_path)).first;
  return found->second;
}

/// What the prim binds for the purpose: the first collection binding whose collection
/// includes `resolved_path`, else the first target of the direct binding.
std::expected<std::optional<Candidate>, MessageError> binding_on(const UsdStage& stage, const usd::Prim& prim,
                                                                 const std::string& resolved_path,
                                                                 std::string_view purpose,
                                                                 CollectionMembershipCache& membership) {
  for (const CollectionBinding& binding : collection_bindings(prim, purpose)) {
    const auto& collection = membership_of(stage, binding.collection_path, membership);
    // A binding whose collection cannot be found is passed over like one that does not include the
    // prim; neither is an error, and the direct binding can still apply. The path tested is that
    // of the prim being resolved, not of the ancestor holding the binding.
    if (!collection || !collection->contains(resolved_path)) continue;
    auto strength = composed_binding_strength(stage, binding.relationship_path);
    if (!strength) return std::unexpected(strength.error());
    return Candidate{binding.material_path, *strength};
  }
  // An empty purpose gives "material:binding" and "physics" gives "material:binding:physics".
  std::string direct = purpose.empty() ? std::string(kDirectBinding) : fmt::format("{}:{}", kDirectBinding, purpose);
  const usd::Property* relationship = prim.property(direct);
  if (!relationship || relationship->type != usd::SpecType::Relationship || relationship->targets.empty())
    return std::nullopt;
  auto strength = composed_binding_strength(stage, usd::property_path(prim.path, direct));
  if (!strength) return std::unexpected(strength.error());
  return Candidate{relationship->targets.front(), *strength};
}

}  // namespace

// True only for a "bindMaterialAs" metadata value of token or string type that equals the
// stronger-than-descendants text. A missing property, missing metadata or any other value counts
// as weaker, while a path without a dot or without a prim is an error.
std::expected<bool, MessageError> composed_binding_strength(const UsdStage& stage, std::string_view relationship_path) {
  std::size_t dot = relationship_path.find('.');
  if (dot == std::string_view::npos)
    return std::unexpected(MessageError{fmt::format("not a property path: {}", relationship_path)});
  auto prim = prim_of(stage, relationship_path.substr(0, dot));
  if (!prim) return std::unexpected(prim.error());
  const usd::Property* property = (*prim)->property(std::string(relationship_path.substr(dot + 1)));
  if (!property) return false;
  auto field = property->metadata.find("bindMaterialAs");
  if (field == property->metadata.end()) return false;
  const auto* text = field->second.get<std::string>();
  bool is_text = field->second.type == "token" || field->second.type == "string";
  return is_text && text && *text == kStrongerThanDescendants;
}

// The chain must run from the prim outward to its ancestors, because the first candidate found
// wins by being nearest.
std::expected<std::optional<std::string>, MessageError> bound_material_for_purpose(
    const UsdStage& stage, std::string_view prim_path, const std::vector<const usd::Prim*>& chain,
    std::string_view purpose, CollectionMembershipCache& membership) {
  std::string resolved(prim_path);
  std::optional<std::string> winner;
  for (const usd::Prim* prim : chain) {
    auto candidate = binding_on(stage, *prim, resolved, purpose, membership);
    if (!candidate) return std::unexpected(candidate.error());
    // If the prim binds A, its parent binds B without the mark and its grandparent binds C with
    // it, the winner goes from A, past B, to C. Of several marked ancestors the farthest wins,
    // since each one replaces the last.
    if (*candidate && (!winner || (*candidate)->stronger_than_descendants)) winner = (*candidate)->material_path;
  }
  return winner;
}

std::expected<UsdMaterialBinding, MessageError> UsdMaterialBinding::read_local(const UsdStage& stage,
                                                                               std::string_view prim_path) {
  auto prim = prim_of(stage, usd::prim_path_of(prim_path));
  if (!prim) return std::unexpected(prim.error());
  // Up the parent links: looking each ancestor up by its path would cost the depth each.
  std::vector<const usd::Prim*> chain;
  // Starts with the prim itself and stops before the prim that has no parent, so bindings on that
  // topmost one are not considered.
  for (const usd::Prim* ancestor = *prim; ancestor->parent != nullptr; ancestor = ancestor->parent)
    chain.push_back(ancestor);
  CollectionMembershipCache membership;
  auto all_purposes = bound_material_for_purpose(stage, (*prim)->path, chain, "", membership);
  if (!all_purposes) return std::unexpected(all_purposes.error());
  auto physics = bound_material_for_purpose(stage, (*prim)->path, chain, "physics", membership);
  if (!physics) return std::unexpected(physics.error());
  UsdMaterialBinding binding{*all_purposes, *physics};
  // The fallback runs one way: with only a physics binding, the all-purpose path stays absent.
  if (!binding.physics_material_path) binding.physics_material_path = binding.material_path;
  return binding;
}

SchemaRead<UsdMaterialBinding> UsdMaterialBinding::read_api_schema(const UsdStage& stage, std::string_view prim_path) {
  auto view = schema_view_of(stage, prim_path);
  if (!view) return std::unexpected(view.error());
  if (!*view) return std::nullopt;
  auto binding = read_local(stage, (*view)->prim_path());
  if (!binding) return std::unexpected(binding.error());
  // A prim for which neither walk found a material reads as having no binding at all, rather than
  // as a record with two empty paths.
  if (!binding->material_path && !binding->physics_material_path) return std::nullopt;
  return std::move(*binding);
}

}  // namespace velkora_usd_scene

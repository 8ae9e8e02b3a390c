/*
 * Holds either one material shared by all worlds or a list with one per world, and hands out
 * clones on request. The factories reject null handles and empty lists, and the other methods rely
 * on that when they dereference without a check.
 */
#include "render_toolkit/scene/material_binding.hpp"

#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::scene {

using shader::BoxedMaterialHandle;

namespace {

std::vector<std::unique_ptr<BoxedMaterialHandle>> clones(const std::vector<std::unique_ptr<BoxedMaterialHandle>>& in) {
  std::vector<std::unique_ptr<BoxedMaterialHandle>> out;
  out.reserve(in.size());
  for (const auto& handle : in) out.push_back(handle->clone());
  return out;
}

}  // namespace

MaterialBinding MaterialBinding::shared(std::unique_ptr<BoxedMaterialHandle> handle) {
  if (!handle) tarven_utils::fault("Shared material binding without a material");
  return MaterialBinding(Shared{std::move(handle)});
}

// The list is indexed by world id, so its order matters.
MaterialBinding MaterialBinding::per_world(std::vector<std::unique_ptr<BoxedMaterialHandle>> handles) {
  if (handles.empty()) tarven_utils::fault("PerWorld material binding without materials");
  for (const auto& handle : handles)
    if (!handle) tarven_utils::fault("PerWorld material binding with a missing material");
  return MaterialBinding(PerWorld{std::move(handles)});
}

// The handles are uniquely owned, so a copy clones each one and shares no handle object with its
// source.
MaterialBinding::MaterialBinding(const MaterialBinding& other)
    : value_(std::visit(
          [](const auto& v) -> std::variant<Shared, PerWorld> {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Shared>) return Shared{v.handle->clone()};
            else return PerWorld{clones(v.handles)};
          },
          other.value_)) {}

MaterialBinding& MaterialBinding::operator=(const MaterialBinding& other) {
  // The temporary is complete before it is moved in, so a clone that throws leaves this binding as
  // it was.
  if (this != &other) *this = MaterialBinding(other);
  return *this;
}

// The caller owns the returned clone. With three handles, world 2 gets the third; world 5 logs an
// error and gets the first.
std::unique_ptr<BoxedMaterialHandle> MaterialBinding::resolve(std::size_t world_id) const {
  if (const auto* shared = std::get_if<Shared>(&value_)) return shared->handle->clone();
  const auto& handles = std::get<PerWorld>(value_).handles;
  if (world_id < handles.size()) return handles[world_id]->clone();
  TARVEN_LOG_ERROR("render_toolkit::scene",
                   "PerWorld material binding out of range: world_id={}, count={}, falling back to first", world_id,
                   handles.size());
  return handles.front()->clone();
}

}  // namespace render_toolkit::scene

#include "velkora_usd_scene/prim_ref.hpp"

#include "usd/path.hpp"

namespace velkora_usd_scene {

PrimRef::PrimRef(std::string_view path) : path(usd::prim_path_of(path)) {}

}  // namespace velkora_usd_scene

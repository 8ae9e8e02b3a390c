// Scene-descriptor MessagePack: one value read as a whole World.

#include <span>

#include <velkora_scene_descriptor/mesh/binary_mesh_msgpack.hpp>
#include <velkora_scene_descriptor/serde/msgpack.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/outcome.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  tarven_fuzz::note_outcome_of(velkora_scene_descriptor::serde::from_msgpack<velkora_scene_descriptor::World>(bytes));
  return 0;
}

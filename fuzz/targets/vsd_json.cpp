// Scene-descriptor JSON: one document read as a whole World.

#include <string_view>

#include <velkora_scene_descriptor/serde/json.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/outcome.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tarven_fuzz::note_outcome_of(velkora_scene_descriptor::serde::from_json<velkora_scene_descriptor::World>(text));
  return 0;
}

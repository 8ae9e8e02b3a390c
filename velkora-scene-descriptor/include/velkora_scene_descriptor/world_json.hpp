#pragma once

// Reading a whole World instantiates the JSON reader for every record of the scene
// descriptor. It is compiled once, in the library; users of this header link to it
// instead of compiling their own copy.

#include <string_view>

#include "velkora_scene_descriptor/serde/json.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace velkora_scene_descriptor::serde {

extern template ReadResult<World> read_json<World>(JsonReader& de);
extern template ReadResult<World> from_json<World>(std::string_view bytes);

}  // namespace velkora_scene_descriptor::serde

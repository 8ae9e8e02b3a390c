/*
 * Explicitly instantiates the JSON reading templates for World in this translation unit.
 */
#include "velkora_scene_descriptor/world_json.hpp"

namespace velkora_scene_descriptor::serde {

template ReadResult<World> read_json<World>(JsonReader& de);
template ReadResult<World> from_json<World>(std::string_view bytes);

}  // namespace velkora_scene_descriptor::serde

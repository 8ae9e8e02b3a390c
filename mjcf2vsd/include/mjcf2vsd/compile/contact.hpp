#pragma once

// `<contact>` sections to the link pairs whose contacts are ignored.

#include <vector>

#include "mjcf_parser/elements/sections.hpp"
#include "velkora_scene_descriptor/collision.hpp"

namespace mjcf2vsd::compile::contact {

/// One pair (body1, body2) per `<exclude>`, all sections in document order; every body
/// compiles into a link of the same name. The exclude's own name is not kept.
velkora_scene_descriptor::collision::CollisionIgnores compile(std::vector<mjcf_parser::model::Contact> sections);

}  // namespace mjcf2vsd::compile::contact

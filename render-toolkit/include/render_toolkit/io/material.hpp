#pragma once

// Scene materials as the engine's standard material, boxed behind CommonMaterial:
//   base colour, specular tint    the scene's sRGB colours, converted to linear
//   emissive                      emissive × emissive_intensity (all four channels)
//   textures                      `texture_name` alone as base colour when set, else each
//                                 layer to its role's slot (Rgb, Rgba → base colour;
//                                 Emissive; Orm → metallic-roughness; Normal; a later one
//                                 wins; DetailNormal has no slot); only 2-D textures bind
//   uv                            diag(sx, sy) + (tx, ty), or diag(sx, −sy) + (tx, 1 − ty)
//                                 from the bottom left; (sx, sy) = tex_repeat only when
//                                 tex_uniform, else 1
// Missing and non-2-D textures are logged (target "render_toolkit::io::texture") and leave
// their slot empty.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "render_toolkit/io/texture.hpp"
#include "render_toolkit/shader/boxed_material.hpp"
#include "velkora_scene_descriptor/visuals/material.hpp"

namespace render_toolkit::io::material {

std::unique_ptr<shader::BoxedMaterial> create_material(const velkora_scene_descriptor::visuals::Material& material,
                                                       const std::map<std::string, texture::TextureHandle>& textures);

/// One boxed material per scene material, by name.
std::unordered_map<std::string, std::unique_ptr<shader::BoxedMaterial>> create_materials(
    const std::map<std::string, velkora_scene_descriptor::visuals::Material>& materials,
    const std::map<std::string, texture::TextureHandle>& textures);

}  // namespace render_toolkit::io::material

/*
 * Walks the linked list of compiled-in shaders and inserts the words of those whose module equals
 * the requested name into the app's EmbeddedAssetRegistry, a resource that must already exist.
 */
#include "render_toolkit/shader/embedded_shaders.hpp"

#include <span>
#include <string>

#include <fmt/format.h>

#include "app_framework/asset/asset_source.hpp"
#include "app_framework/render/embedded_shader.hpp"

namespace render_toolkit::shader {

void register_embedded_shaders(app_framework::app::App& app, std::string_view module) {
  auto& registry = app.world().resource<app_framework::asset::EmbeddedAssetRegistry>();
  for (const auto* shader = app_framework::render::embedded_shaders; shader; shader = shader->next) {
    if (module != shader->module) continue;
    const std::string defs = shader->defs;
    registry.insert_asset(fmt::format("{}/{}{}.spv", shader->module, shader->entry, defs.empty() ? "" : "@" + defs),
                          std::as_bytes(std::span(shader->words, shader->word_count)));
  }
}

}  // namespace render_toolkit::shader

#pragma once

// Registration of a module's compiled shaders in the framework's embedded-asset registry.

#include <string_view>

#include "app_framework/app/app.hpp"

namespace render_toolkit::shader {

/// Files every embedded shader of `module` (a module path such as
/// "render_toolkit/render/pbr") in the app's embedded-asset registry as
/// "<module>/<entry>[@<defs>].spv". Faults with the engine's "Resource does not exist"
/// when the asset plug-in (which owns the registry) was not added first.
void register_embedded_shaders(app_framework::app::App& app, std::string_view module);

}  // namespace render_toolkit::shader

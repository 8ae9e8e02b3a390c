#pragma once

// The tonemapping pass of a 3-D view, for camera schedules other than Core3d (which runs
// it in Core3dSet::Tonemapping). A schedule places it after its post-processing; the
// camera driver's final copy or blit into the target follows every schedule.

#include "app_framework/ecs/world.hpp"

namespace app_framework::pbr {

/// Tonemaps the current view's (CurrentView's) main texture when the view is HDR: its
/// camera's Tonemapping and deband dither, written into the other main texture, which
/// becomes the main texture. A view that is not HDR is left alone (its mesh shaders
/// tonemap), as is one without mesh view bindings or whose pipeline is not ready yet
/// (counted in PbrRenderStats::skipped_items).
void tonemapping_pass(ecs::World& render);

}  // namespace app_framework::pbr

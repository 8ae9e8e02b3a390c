#pragma once

// The Gaussian-splat plug-in: the GaussianCloud asset type with its PLY loader, and with
// a device the renderer. A 3-D camera with GaussianCamera draws the visible clouds whose
// render layers meet its own: per camera and cloud the splats are sorted back to front
// on the CPU (radix sort of 32-bit depth keys), again whenever the view, the cloud's
// transform, asset or settings change or the camera's SortTrigger asks, and drawn in the
// transparent phase as screen-space ellipses of their projected covariance with Gaussian
// falloff, premultiplied alpha. Colours are written as the cloud stores them (display
// values of its sRGB colour space, clamped to [0, 1]), not converted. The renderer clears
// the camera's warm-up flag (and a honoured trigger's request) at the extraction after a
// frame that drew every cloud queued for it, at least one. It follows the asset plug-in;
// with the render plug-in it adds the PBR plug-in when missing (its transparent pass
// draws the splats), without it the clouds are assets only.

#include "app_framework/app/app.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::gsplat {

class GaussianSplatPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

}  // namespace app_framework::gsplat

TARVEN_TYPE_NAME(app_framework::gsplat::GaussianSplatPlugin, "app_framework::gsplat::GaussianSplatPlugin");

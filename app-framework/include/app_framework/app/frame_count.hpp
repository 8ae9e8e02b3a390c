#pragma once

// The number of frames the app has completed: 0 during the first update, one more at the
// end of each (in Last), wrapping at 2^32. Temporal effects pick per-frame values with it
// (a jitter sequence, the parity of a texture pair). The render world holds a copy made at
// every extraction (render_plugin.hpp), which is the count of the frame being drawn.

#include <cstdint>

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::app {

struct FrameCount {
  std::uint32_t value = 0;
};

/// Inserts FrameCount and advances it in Last.
class FrameCountPlugin final : public Plugin {
public:
  void build(App& app) override;
};

}  // namespace app_framework::app

TARVEN_TYPE_NAME(app_framework::app::FrameCountPlugin, "app_framework::app::FrameCountPlugin");

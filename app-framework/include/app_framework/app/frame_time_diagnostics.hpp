#pragma once

// Frame-time diagnostics: each frame (in Update, from Time) records the frame time in
// milliseconds, the frames per second and the frame count into the DiagnosticsStore
// resource. A zero delta (the first clock-driven frame) records no frame time or fps.

#include <map>
#include <string>
#include <string_view>

#include "app_framework/app/plugin.hpp"
#include "app_framework/app/diagnostic.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::app {

inline constexpr std::string_view kFrameTime = "frame_time";
inline constexpr std::string_view kFps = "fps";
inline constexpr std::string_view kFrameCount = "frame_count";

struct DiagnosticsStore {
  std::map<std::string, Diagnostic, std::less<>> diagnostics;

  /// The diagnostic `path`, created with the default history when new.
  Diagnostic& at(std::string_view path);
  const Diagnostic* get(std::string_view path) const;
};

class FrameTimeDiagnosticsPlugin final : public Plugin {
public:
  void build(App& app) override;
};

}  // namespace app_framework::app

TARVEN_TYPE_NAME(app_framework::app::FrameTimeDiagnosticsPlugin,
                 "app_framework::app::FrameTimeDiagnosticsPlugin");

#pragma once

// One slider per component of a float array; the array is written back whole when
// any of them changed.

#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace velkora_editor::inspector {

template <std::size_t N>
struct FloatArraySlider {
  std::string name;
  /// Slider labels; without them "element0", "element1", ...
  std::optional<std::array<std::string, N>> labels;
  float min = 0.0f;
  float max = 1.0f;
  const char* format = "%.3f";

  /// "X", "Y", "Z".
  static std::array<std::string, 3> default_name() requires(N == 3) { return {"X", "Y", "Z"}; }

  /// The label of slider `i`.
  std::string component_label(std::size_t i) const { return labels ? (*labels)[i] : fmt::format("element{}", i); }

  /// Draws the sliders; whether `value` changed.
  bool show(std::array<float, N>& value) const {
    std::array<float, N> edited = value;
    bool changed = false;
    ImGui::PushID(name.c_str());
    for (std::size_t i = 0; i < N; ++i) {
      changed |= ImGui::SliderFloat(component_label(i).c_str(), &edited[i], min, max, format);
    }
    ImGui::PopID();
    if (changed) value = edited;
    return changed;
  }
};

}  // namespace velkora_editor::inspector

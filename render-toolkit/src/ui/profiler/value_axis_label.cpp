#include <fmt/format.h>

#include "render_toolkit/ui/profiler/ui_profiler_plugin.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::ui::profiler {

std::string value_axis_label(double value, std::uint32_t decimals, bool e_notation) {
  if (decimals > 65535) tarven_utils::fault("Formatting argument out of range");
  if (!e_notation) return fmt::format("{:.{}f}", value, decimals);
  // fmt writes the exponent signed and in two digits at least (1.50e+03); the axis
  // shows it bare (1.50e3, 2.0e-5).
  std::string text = fmt::format("{:.{}e}", value, decimals);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;  // inf, nan
  std::size_t digits = e + 1;
  if (text[digits] == '+') text.erase(digits, 1);
  if (text[digits] == '-') ++digits;
  while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
  return text;
}

}  // namespace render_toolkit::ui::profiler

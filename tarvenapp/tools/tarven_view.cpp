// tarven-view MODEL [--play] [--frames N] [--fixed-dt S] [--screenshot FILE]: opens a
// scene or model file in the viewer window. Without a display or a Vulkan device it
// exits 1 with one line on standard error saying which.

#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tarvenapp/view/run_view.hpp"
#include "tarvenapp/view/view_args.hpp"
#include "tarvenapp/view/view_requirements.hpp"

int main(int argc, char** argv) {
  namespace view = tarvenapp::view;
  const auto parsed = view::parse_view_args(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed) {
    std::fputs(parsed.error().c_str(), stderr);
    return 2;
  }
  if (const auto* help = std::get_if<view::HelpRequested>(&*parsed)) {
    std::fputs(help->text.c_str(), stdout);
    return 0;
  }
  // The display first: without one the device does not matter.
  std::optional<std::string> missing = view::missing_display();
  if (!missing) missing = view::missing_vulkan_device();
  if (missing) {
    std::fprintf(stderr, "tarven-view: %s\n", missing->c_str());
    return 1;
  }
  return view::run_view(std::get<view::ViewArgs>(*parsed));
}

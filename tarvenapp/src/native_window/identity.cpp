/*
 * Gives the process its name and the window its icon, which is a PNG embedded in the binary at
 * build time. Both setters first check that they run on the main thread and report failure as an
 * IdentityError, which message turns into text.
 */
#include "tarvenapp/native_window/identity.hpp"

#include <sys/prctl.h>
#include <unistd.h>

#include <string>

#include "app_framework/image/image_loader.hpp"

// The build names the PNG in TARVENAPP_ICON_PNG; the assembler includes its bytes.
// clang-format off
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".hidden tarvenapp_icon_png\n.globl tarvenapp_icon_png\n"
    "tarvenapp_icon_png:\n"
    ".incbin \"" TARVENAPP_ICON_PNG "\"\n"
    ".hidden tarvenapp_icon_png_end\n.globl tarvenapp_icon_png_end\n"
    "tarvenapp_icon_png_end:\n"
    ".popsection\n");
// clang-format on

extern "C" {
// The two labels mark the first byte of the PNG and the one just past its last.
extern const std::byte tarvenapp_icon_png[], tarvenapp_icon_png_end[];
}

namespace tarvenapp::native_window {

namespace {

/// The main thread is the one whose thread id is the process id.
bool on_main_thread() { return gettid() == getpid(); }

}  // namespace

std::string_view message(IdentityError error) {
  switch (error) {
    case IdentityError::NotMainThread: return "macOS application identity must be configured on the main thread";
    case IdentityError::InvalidImage: return "embedded TarvenSim PNG is not a valid macOS image";
  }
  return "unknown identity error";
}

// The length is the distance between the labels, and the view stays valid for the life of the
// process.
std::span<const std::byte> application_icon_png() { return {tarvenapp_icon_png, tarvenapp_icon_png_end}; }

// PR_SET_NAME names the calling thread, so it has to be the main one for the process to show the
// name. Linux keeps at most 15 bytes of it.
std::expected<void, IdentityError> set_process_name() {
  if (!on_main_thread()) return std::unexpected(IdentityError::NotMainThread);
  // prctl needs a terminated string, which this copy provides.
  const std::string name(kProcessName);
  prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
  return {};
}

std::expected<void, IdentityError> set_application_icon(app_framework::window::Window& window) {
  if (!on_main_thread()) return std::unexpected(IdentityError::NotMainThread);
  auto decoded = app_framework::image::decode_image(application_icon_png(), app_framework::image::ImageFormat::Png);
  // The icon takes byte pixels, so a float image is refused as well. The window is still untouched
  // at this point.
  if (!decoded || decoded->is_float) return std::unexpected(IdentityError::InvalidImage);
  window.icon_width = decoded->width;
  window.icon_height = decoded->height;
  // The pixels are copied, so the window does not depend on the decoded image, which ends with
  // this function.
  window.icon_rgba.assign(reinterpret_cast<const char*>(decoded->rgba.data()), decoded->rgba.size());
  return {};
}

}  // namespace tarvenapp::native_window

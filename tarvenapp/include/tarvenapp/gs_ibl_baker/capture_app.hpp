#pragma once

// The capture application: the framework run headless with the Gaussian-splat renderer,
// one camera at the capture centre shooting the six faces in turn (CapturePhases), then
// the panorama, the bake and the clean-up (finish_capture).

#include <array>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tarvenapp/gs_ibl_baker/settings.hpp"
#include "tarvenapp/gs_ibl_baker/stitch.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

/// Runs the capture application until it ends; the text of the failure that ended it
/// (also printed on standard error), if any.
std::expected<void, std::string> run_capture(const Settings& settings);

/// The face `name` of `capture_dir` decoded as 8-bit RGB: "missing capture face {}" for a
/// name not in the face table, "failed to open {}: {}" when it cannot be read or decoded.
std::expected<RgbImage, std::string> load_face(const std::filesystem::path& capture_dir, std::string_view name);

/// Everything after the last face: the panorama "environment.png", the bake and, without
/// `debug`, the clean-up. Prints "bake complete: {} and {}\n" on success; a failure prints
/// its line on standard error and returns that line without its newline.
std::expected<void, std::string> finish_capture(const Settings& settings);

}  // namespace tarvenapp::gs_ibl_baker::imp

/*
 * Turns command-line arguments into a capture run; bad arguments come back as an error, and a help
 * request ends in success without a capture.
 */
#include "tarvenapp/gs_ibl_baker/run_from_args.hpp"

#include "tarvenapp/gs_ibl_baker/capture_app.hpp"
#include "tarvenapp/gs_ibl_baker/settings.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

std::expected<void, std::string> run_from_args(const std::vector<std::string>& args) {
  auto settings = settings_from_args(args);
  if (!settings) return std::unexpected(settings.error());
  if (!*settings) return {};  // help printed
  return run_capture(**settings);
}

}  // namespace tarvenapp::gs_ibl_baker::imp

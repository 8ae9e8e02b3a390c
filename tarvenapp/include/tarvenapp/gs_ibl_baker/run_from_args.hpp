#pragma once

// The entry of the splat environment baker `gs_ibl_baker`.

#include <expected>
#include <string>
#include <vector>

namespace tarvenapp::gs_ibl_baker::imp {

/// Runs the tool on `args` (without the program name): success once the bake is done or
/// help was printed, else the message of the failure, whether before the capture
/// application started or inside it.
std::expected<void, std::string> run_from_args(const std::vector<std::string>& args);

}  // namespace tarvenapp::gs_ibl_baker::imp

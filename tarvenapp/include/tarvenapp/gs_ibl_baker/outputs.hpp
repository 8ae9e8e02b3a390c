#pragma once

// The baker's files: the output directory resolved, removals that skip what is missing,
// and the clean-up of intermediates after a bake without `--debug`.

#include <expected>
#include <filesystem>
#include <string>

namespace tarvenapp::gs_ibl_baker::imp {

/// `path` unchanged when absolute, else joined to the current directory; or
/// "failed to resolve output directory: {}".
std::expected<std::filesystem::path, std::string> absolute_output_dir(const std::filesystem::path& path);

/// Removes a file; one that does not exist counts as removed. Else "failed to remove {}: {}".
std::expected<void, std::string> remove_file_if_exists(const std::filesystem::path& path);

/// A directory recursively, anything else as a file; nothing there counts as removed.
/// "failed to inspect {}: {}" or "failed to remove {}: {}".
std::expected<void, std::string> remove_path_if_exists(const std::filesystem::path& path);

/// Removes from `output_dir`, in order, "environment.png", "mjcf_ibl_snippet.xml",
/// "specular_brdf_lut.png", "diffuse_brdf_lut.png", ".pipeline.cache", then the six face
/// files of "capture" and the directory itself when that leaves it empty (it may hold
/// files of the user's, so it is never removed recursively).
std::expected<void, std::string> clean_intermediates(const std::filesystem::path& output_dir);

}  // namespace tarvenapp::gs_ibl_baker::imp

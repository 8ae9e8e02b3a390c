/*
 * Resolves the output directory and deletes the intermediate files of a bake. A path that is
 * already gone counts as removed, so the clean-up can be repeated; it stops at the first removal
 * that fails and returns that error.
 */
#include "tarvenapp/gs_ibl_baker/outputs.hpp"

#include <system_error>

#include <fmt/format.h>

#include "tarvenapp/gs_ibl_baker/faces.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

std::expected<std::filesystem::path, std::string> absolute_output_dir(const std::filesystem::path& path) {
  // An absolute path is returned as it is, whether or not it exists.
  if (path.is_absolute()) return path;
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (error) return std::unexpected(fmt::format("failed to resolve output directory: {}", error.message()));
  return current / path;
}

std::expected<void, std::string> remove_file_if_exists(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  if (error && error != std::errc::no_such_file_or_directory)
    return std::unexpected(fmt::format("failed to remove {}: {}", path.string(), error.message()));
  return {};
}

std::expected<void, std::string> remove_path_if_exists(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status looks at the link itself, so a link to a directory is removed as a link and the
  // contents of its target stay.
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  // Tested before the error code, because a missing path may set that code as well.
  if (status.type() == std::filesystem::file_type::not_found) return {};
  if (error) return std::unexpected(fmt::format("failed to inspect {}: {}", path.string(), error.message()));
  if (status.type() == std::filesystem::file_type::directory) {
    std::filesystem::remove_all(path, error);
    if (error) return std::unexpected(fmt::format("failed to remove {}: {}", path.string(), error.message()));
    return {};
  }
  return remove_file_if_exists(path);
}

std::expected<void, std::string> clean_intermediates(const std::filesystem::path& output_dir) {
  for (const char* name : {"environment.png", "mjcf_ibl_snippet.xml", "specular_brdf_lut.png", "diffuse_brdf_lut.png",
                           ".pipeline.cache"})
    if (auto removed = remove_path_if_exists(output_dir / name); !removed) return removed;
  const std::filesystem::path capture = output_dir / "capture";
  // Face images are deleted by name, so other files in capture survive and keep the directory in
  // place.
  for (const FaceSpec& face : face_table())
    if (auto removed = remove_file_if_exists(capture / (std::string(face.name) + ".png")); !removed) return removed;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(capture, error);
  // A capture path that is missing or is not itself a directory needs no further step.
  if (status.type() != std::filesystem::file_type::directory) return {};
  const bool empty = std::filesystem::is_empty(capture, error);
  if (error) return std::unexpected(fmt::format("failed to inspect {}: {}", capture.string(), error.message()));
  // std::filesystem::remove also deletes an empty directory, so the file helper serves here too.
  if (empty) return remove_file_if_exists(capture);
  return {};
}

}  // namespace tarvenapp::gs_ibl_baker::imp

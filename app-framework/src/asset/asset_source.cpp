/*
 * Reads whole asset files as bytes, either from a folder on disk or from a map in memory. The disk
 * reader sends every path through full_path, which applies the path mode before the disk is
 * touched. The memory reader normalises paths on insert and on lookup, and guards its map with a
 * mutex so that several threads can use it.
 */
#include "app_framework/asset/asset_source.hpp"

#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "tarven_utils/path.hpp"

namespace app_framework::asset {

namespace {

// Normalising first folds inner steps: "a/../b" stays inside, while "a/../../b" becomes "../b" and
// leaves.
bool leaves(const std::filesystem::path& path) {
  const std::filesystem::path normal = tarven_utils::path::normalize_path(path);
  return normal.is_absolute() || (!normal.empty() && *normal.begin() == "..");
}

AssetReaderError not_found(const std::filesystem::path& path) {
  return {AssetReaderError::Kind::NotFound, fmt::format("Path not found: {}", path.generic_string())};
}

}  // namespace

std::expected<std::filesystem::path, AssetReaderError> FileAssetReader::full_path(
    const std::filesystem::path& path) const {
  if (leaves(path) && mode_ == UnapprovedPathMode::Deny)
    return std::unexpected(AssetReaderError{
        AssetReaderError::Kind::NotAllowed,
        fmt::format("Path not allowed: {} is outside the asset folder {}", path.generic_string(), root_.generic_string())});
  // An absolute path gets here only in a mode other than Deny, and is then used without the root.
  return path.is_absolute() ? path : root_ / path;
}

std::expected<std::vector<std::byte>, AssetReaderError> FileAssetReader::read(const std::filesystem::path& path) const {
  const auto full = full_path(path);
  if (!full) return std::unexpected(full.error());
  // With an error code the check does not throw. A failed check or a folder counts as not found;
  // Io is kept for a regular file that does not open.
  std::error_code error;
  if (!std::filesystem::is_regular_file(*full, error)) return std::unexpected(not_found(*full));
  std::ifstream file(*full, std::ios::binary);
  if (!file)
    return std::unexpected(AssetReaderError{AssetReaderError::Kind::Io, fmt::format("Cannot read {}", full->generic_string())});
  std::vector<char> chars((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto* bytes = reinterpret_cast<const std::byte*>(chars.data());
  return std::vector<std::byte>(bytes, bytes + chars.size());
}

bool FileAssetReader::exists(const std::filesystem::path& path) const {
  const auto full = full_path(path);
  std::error_code error;
  // A path that full_path refuses also gives false.
  return full && std::filesystem::is_regular_file(*full, error);
}

void MemoryAssetReader::insert(const std::filesystem::path& path, std::vector<std::byte> bytes) {
  std::lock_guard lock(mutex_);
  files_[tarven_utils::path::normalize_path(path)] = std::move(bytes);
}

std::expected<std::vector<std::byte>, AssetReaderError> MemoryAssetReader::read(const std::filesystem::path& path) const {
  std::lock_guard lock(mutex_);
  const auto found = files_.find(tarven_utils::path::normalize_path(path));
  if (found == files_.end()) return std::unexpected(not_found(path));
  // Copied while the lock is held, so a later insert cannot change the caller's bytes.
  return found->second;
}

bool MemoryAssetReader::exists(const std::filesystem::path& path) const {
  std::lock_guard lock(mutex_);
  return files_.contains(tarven_utils::path::normalize_path(path));
}

}  // namespace app_framework::asset

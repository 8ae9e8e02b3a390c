#pragma once

// Where asset bytes come from. A source has a reader that opens a path and says whether
// one exists; the server keeps the sources by name: "" is the default file source
// rooted at the asset folder, "embedded" reads the embedded registry, and programs may
// add their own ("name://a/b.png" reads "a/b.png" from the source "name").

#include <cstddef>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace app_framework::asset {

struct AssetReaderError {
  enum class Kind { NotFound, NotAllowed, Io };
  Kind kind = Kind::NotFound;
  std::string text;
  const std::string& message() const { return text; }
};

class AssetReader {
public:
  virtual ~AssetReader() = default;
  /// The whole file at `path` (relative to the source's root, normalised).
  virtual std::expected<std::vector<std::byte>, AssetReaderError> read(const std::filesystem::path& path) const = 0;
  virtual bool exists(const std::filesystem::path& path) const = 0;
};

/// What the default source does with a path that leaves its folder.
enum class UnapprovedPathMode { Allow, Deny };

/// Files under `root`; a path that leaves it is refused unless allowed.
class FileAssetReader final : public AssetReader {
public:
  FileAssetReader(std::filesystem::path root, UnapprovedPathMode mode) : root_(std::move(root)), mode_(mode) {}
  std::expected<std::vector<std::byte>, AssetReaderError> read(const std::filesystem::path& path) const override;
  bool exists(const std::filesystem::path& path) const override;

private:
  std::expected<std::filesystem::path, AssetReaderError> full_path(const std::filesystem::path& path) const;
  std::filesystem::path root_;
  UnapprovedPathMode mode_;
};

/// Files kept in memory by path, filled by the program (and read from any thread).
class MemoryAssetReader final : public AssetReader {
public:
  void insert(const std::filesystem::path& path, std::vector<std::byte> bytes);
  std::expected<std::vector<std::byte>, AssetReaderError> read(const std::filesystem::path& path) const override;
  bool exists(const std::filesystem::path& path) const override;

private:
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, std::vector<std::byte>> files_;
};

/// The "embedded" source's files: the program registers them at start (the plug-in
/// adds every embedded shader's SPIR-V as "<module>/<entry>.spv"); a world resource.
struct EmbeddedAssetRegistry {
  std::shared_ptr<MemoryAssetReader> files = std::make_shared<MemoryAssetReader>();

  void insert_asset(const std::filesystem::path& path, std::span<const std::byte> bytes) {
    files->insert(path, std::vector<std::byte>(bytes.begin(), bytes.end()));
  }
};

}  // namespace app_framework::asset

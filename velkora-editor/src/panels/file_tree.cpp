#include <algorithm>

#include "is_dir.hpp"
#include "tarven_utils/utf8.hpp"
#include "velkora_editor/panels/file_explorer.hpp"

namespace velkora_editor::panels {

namespace fs = std::filesystem;

namespace {

std::string file_name_text(const fs::path& path) { return tarven_utils::text::utf8_lossy(path.filename().native()); }

bool shown(const fs::path& path, const Extensions& extensions) {
  const std::string name = file_name_text(path);
  if (!name.empty() && name.front() == '.') return false;
  if (extensions.empty() || is_dir(path)) return true;
  if (!path.has_extension()) return false;
  return extensions.contains(tarven_utils::text::utf8_lossy(path.extension().native().substr(1)));
}

}  // namespace

std::expected<FileTree, std::error_code> FileTree::make(fs::path path, const Extensions& extensions) {
  FileTree tree{std::move(path), std::nullopt};
  if (auto expanded = tree.expand(extensions); !expanded) return std::unexpected(expanded.error());
  return tree;
}

std::expected<void, std::error_code> FileTree::expand(const Extensions& extensions) {
  if (children) return {};
  // A path that is gone is an error (a removed root must not refresh into an empty
  // tree); one that is there but no directory has nothing to list.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) return std::unexpected(error);
  if (!fs::is_directory(status)) return {};
  fs::directory_iterator entries(path, error);
  if (error) return std::unexpected(error);
  std::vector<FileTree> listed;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) break;
    std::error_code absolute_error;
    fs::path absolute = fs::absolute(entries->path(), absolute_error);
    // Without a current directory a relative entry has no absolute form: it is skipped.
    if (absolute_error || !shown(absolute, extensions)) continue;
    listed.push_back(FileTree{std::move(absolute), std::nullopt});
  }
  // Directories first, then files; each group by the name's bytes (upper case before
  // lower case); equal keys keep the listing's order.
  std::ranges::stable_sort(listed, [](const FileTree& a, const FileTree& b) {
    const bool a_file = !is_dir(a.path), b_file = !is_dir(b.path);
    if (a_file != b_file) return b_file;
    return file_name_text(a.path) < file_name_text(b.path);
  });
  children = std::move(listed);
  return {};
}

std::expected<void, std::error_code> FileExplorer::refresh() {
  auto rebuilt = FileTree::make(root, extensions);
  if (!rebuilt) return std::unexpected(rebuilt.error());
  tree = std::move(*rebuilt);
  needs_refresh = false;
  return {};
}

}  // namespace velkora_editor::panels

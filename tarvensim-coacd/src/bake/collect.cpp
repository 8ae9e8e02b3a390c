#include "tarvensim_coacd/bake/collect.hpp"

#include <system_error>

#include "tarvensim_coacd/bake/output.hpp"

namespace tarvensim_coacd::bake {

void collect_into(const std::filesystem::path& directory, std::vector<std::filesystem::path>& files) {
  std::error_code error;
  std::filesystem::directory_iterator entries(directory, error);
  if (error) return;
  for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) return;
    const std::filesystem::directory_entry& entry = *entries;
    std::error_code status_error;
    if (entry.is_symlink(status_error)) {
      // A link is taken only when it leads to a file; a link to a directory is left alone.
      if (!entry.is_regular_file(status_error)) continue;
    } else if (entry.is_directory(status_error)) {
      collect_into(entry.path(), files);
      continue;
    } else if (!entry.is_regular_file(status_error)) {
      continue;
    }
    const auto extension = lowered_extension(entry.path());
    if (extension == "obj" || extension == "stl") files.push_back(entry.path());
  }
}

}  // namespace tarvensim_coacd::bake

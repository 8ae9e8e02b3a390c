#pragma once

#include <filesystem>
#include <vector>

namespace tarvensim_coacd::bake {

/// Appends the regular files below `directory` whose extension is "obj" or "stl" (any
/// case). Subdirectories are searched, but symbolic links to directories are not
/// followed (so a link loop ends the walk); symbolic links to files are taken.
/// Unreadable directories and entries are skipped silently.
void collect_into(const std::filesystem::path& directory, std::vector<std::filesystem::path>& files);

}  // namespace tarvensim_coacd::bake

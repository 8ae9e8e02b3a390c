#pragma once

// The threads of this process, as the kernel lists them: "name (id)" each.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace tarven_render::test {

inline std::set<std::string> process_threads() {
  std::set<std::string> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    threads.insert(name + " (" + task.path().filename().string() + ")");
  }
  return threads;
}

}  // namespace tarven_render::test

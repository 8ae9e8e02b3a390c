#include "collada_importer_program.hpp"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <system_error>

// The importer's path in the build tree, set by the build (common-compiler/CMakeLists.txt).
#ifndef TARVEN_COLLADA_IMPORTER_BUILT
#error "TARVEN_COLLADA_IMPORTER_BUILT names the importer's program in the build tree"
#endif

namespace common_compiler::mesh {

namespace {

// The folder of the binary holding this code: a shared object (the Python module) by the
// path it was loaded from, the main program by /proc/self/exe (the loader knows it only
// by its argv[0]). Taken when the binary is loaded, before a relative path it was loaded
// by could change its meaning with the working folder.
std::filesystem::path own_binary_folder() {
  Dl_info info{};
  link_map* map = nullptr;
  std::error_code error;
  if (::dladdr1(reinterpret_cast<void*>(&own_binary_folder), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
      map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0')
    return std::filesystem::absolute(map->l_name, error).parent_path();
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

const std::filesystem::path kOwnBinaryFolder = own_binary_folder();

std::filesystem::path find_program() {
  const std::filesystem::path built(TARVEN_COLLADA_IMPORTER_BUILT);
  const std::filesystem::path beside = kOwnBinaryFolder / built.filename();
  if (::access(beside.c_str(), X_OK) == 0 || ::access(built.c_str(), X_OK) != 0) return beside;
  return built;
}

}  // namespace

const std::filesystem::path& collada_importer_program() {
  static const std::filesystem::path program = find_program();
  return program;
}

}  // namespace common_compiler::mesh

/*
 * Reads whole files into memory and writes files so that a reader of the target path sees the old
 * content or the complete new one.
 */
#include "tarven_ibl_baker/file_helper.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace IBLLib {

bool readFile(const char* path, std::vector<char>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    std::printf("Failed to open file %s\n", path);
    return false;
  }
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  // A size of 0, or ftell's -1, leaves bytes empty and makes the result false.
  bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  const std::size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(read);
  return read > 0;
}

bool writeFileAtomic(const char* path, const void* data, std::size_t size) {
  if (!path) return false;
  // Placed in the target's own directory, so rename stays on one file system and can replace path
  // in one step.
  const std::string temporary = std::string(path) + ".tmp." + std::to_string(getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    std::printf("Failed to open file %s\n", temporary.c_str());
    std::remove(temporary.c_str());
    return false;
  }
  const std::size_t written = size == 0 ? 0 : std::fwrite(data, 1, size, file);
  // Buffered bytes may fail to reach the file only at fclose, so its result counts as well.
  const bool closed = std::fclose(file) == 0;
  if (written == size && closed && std::rename(temporary.c_str(), path) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

}  // namespace IBLLib

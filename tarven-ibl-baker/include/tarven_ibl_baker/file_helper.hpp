#pragma once

// Raw files of the sampler: the pipeline cache is read whole and stored atomically.

#include <cstddef>
#include <vector>

namespace IBLLib {

/// Reads the whole file into `bytes`; false (after "Failed to open file %s\n") when it
/// cannot be opened, and false for an empty file.
bool readFile(const char* path, std::vector<char>& bytes);

/// Writes `size` bytes to "<path>.tmp.<pid>" and renames that over `path`; on any failure
/// the temporary file is removed, the file at `path` stays as it was, and the result is
/// false. A null path is false.
bool writeFileAtomic(const char* path, const void* data, std::size_t size);

}  // namespace IBLLib

// MJCF text compiled to a World, its includes and assets served from the input's files.

#include <mjcf2vsd/async_load.hpp>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/file_set.hpp"
#include "tarven_fuzz/outcome.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tarven_fuzz::FileSet set = tarven_fuzz::make_file_set({data, size}, "model.xml");
  const auto files = set.loader();
  tarven_fuzz::note_outcome_of(mjcf2vsd::async_load::compile_from_buf_async(set.main, set.main_path, files));
  return 0;
}

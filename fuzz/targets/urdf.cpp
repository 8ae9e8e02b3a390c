// URDF bytes converted to a World, package manifests served from the input's files.

#include <urdf2vsd/async_load.hpp>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/file_set.hpp"
#include "tarven_fuzz/outcome.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tarven_fuzz::FileSet set = tarven_fuzz::make_file_set({data, size}, "robot.urdf");
  const auto files = set.loader();
  tarven_fuzz::note_outcome_of(urdf2vsd::async_load::compile_from_buf_async(set.main, set.main_path, files));
  return 0;
}

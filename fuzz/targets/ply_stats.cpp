// The position statistics of a PLY cloud: the bytes of one file read for the bounds and
// mean of its vertices.

#include <span>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/outcome.hpp"
#include "tarvenapp/gs_ibl_baker/ply_stats.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto stats = tarvenapp::gs_ibl_baker::imp::ply_stats(std::span(data, size));
  if (!stats) tarven_fuzz::note_outcome(stats.error());
  else tarven_fuzz::note_outcome("ok");
  return 0;
}

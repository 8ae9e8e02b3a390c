// KTX 2.0 files: the bytes of one file read into a texture (Zstandard levels inflated).

#include <span>

#include "ktx/reader.hpp"
#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/outcome.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarven_fuzz::note_outcome_of(ktx::decode(std::as_bytes(std::span(data, size))));
  return 0;
}

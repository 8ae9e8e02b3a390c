// Binary USD layers (crate files): the bytes of one file read into a layer.

#include <string_view>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/outcome.hpp"
#include "usd/usdc_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tarven_fuzz::note_outcome_of(usd::parse_usdc(bytes, "fuzz.usdc"));
  return 0;
}

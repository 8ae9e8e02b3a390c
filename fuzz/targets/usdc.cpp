// Binary USD layers (crate files): the bytes of one file read into a layer.

#include <cctype>
#include <string>
#include <string_view>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/outcome.hpp"
#include "usd/usdc_reader.hpp"

namespace {

// An outcome's kind is its first words, without capitalised words and numbers: the part
// of the file a crate error names ("FIELDSETS at byte 2188: field index 40 of 12") goes
// first in lower case so that it counts, the common prefix and the offset go.
std::string outcome(const usd::ParseError& error) {
  std::string_view what = error.what;
  constexpr std::string_view kPrefix = "invalid USD crate file: ";
  if (what.starts_with(kPrefix)) what.remove_prefix(kPrefix.size());
  std::size_t at = what.find(" at byte ");
  std::size_t reason = what.find(": ", at);
  if (at == std::string_view::npos || reason == std::string_view::npos) return std::string(what);
  std::string part(what.substr(0, at));
  for (char& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return part + " " + std::string(what.substr(reason + 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto layer = usd::parse_usdc(bytes, "fuzz.usdc");
  tarven_fuzz::note_outcome(layer ? std::string("ok") : outcome(layer.error()));
  return 0;
}

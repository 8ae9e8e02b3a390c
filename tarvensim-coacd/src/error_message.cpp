#include <cstdlib>
#include <cstring>

#include "tarvensim_coacd/flat_call.hpp"

namespace tarvensim_coacd::flat {
namespace {

// Handed out when no buffer can be allocated, so a failure still carries a text.
char kAllocationFailed[] = "failed to allocate CoACD error message";

}  // namespace

char* copy_error_message(char const* text) noexcept {
  const char* source = text != nullptr ? text : "unknown C++ exception in CoACD";
  const std::size_t length = std::strlen(source);
  // malloc rather than new: it reports exhaustion by null instead of throwing.
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return kAllocationFailed;
  std::memcpy(copy, source, length + 1);
  return copy;
}

}  // namespace tarvensim_coacd::flat

extern "C" void CoACD_free_error_message(char* message) {
  if (message == nullptr || message == tarvensim_coacd::flat::kAllocationFailed) return;
  std::free(message);
}

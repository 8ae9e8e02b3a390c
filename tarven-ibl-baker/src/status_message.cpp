#include "tarven_ibl_baker/status_message.hpp"

#include <cstring>

namespace IBLLib {

namespace {

// The one fallback text, handed out without copying and never freed.
char allocationFailed[] = "failed to allocate glTF IBL Sampler error message";

}  // namespace

GltfIblSamplerStatus failureStatus(GltfIblSamplerResult code, const char* text, void* (*allocate)(std::size_t)) {
  if (!text) text = "unknown glTF IBL Sampler error";
  const std::size_t size = std::strlen(text) + 1;
  auto* message = static_cast<char*>(allocate(size));
  if (!message) return {code, allocationFailed};
  std::memcpy(message, text, size);
  return {code, message};
}

bool isAllocationFailedMessage(const char* message) { return message == allocationFailed; }

}  // namespace IBLLib

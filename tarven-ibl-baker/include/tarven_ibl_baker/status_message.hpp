#pragma once

// The messages of the sampler entry: a fresh heap copy of the text, or one static fallback
// text when the copy cannot be allocated (gltf_ibl_sampler_free_error_message leaves it
// alone).

#include <cstddef>

#include "tarven_ibl_baker/gltf_ibl_sampler.h"

namespace IBLLib {

/// (code, copy of `text`) with `allocate` making the copy; a null text is replaced by
/// "unknown glTF IBL Sampler error"; when `allocate` fails, (code, the static fallback).
GltfIblSamplerStatus failureStatus(GltfIblSamplerResult code, const char* text, void* (*allocate)(std::size_t));

/// Whether `message` is the static fallback, which is never freed.
bool isAllocationFailedMessage(const char* message);

}  // namespace IBLLib

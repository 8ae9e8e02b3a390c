#pragma once

// A test-only writer of binary crate files (version 0.8.0, or 0.9.0 when they hold
// timecode values), compressing and inlining wherever the format allows, so that the
// reader meets every form on our fixtures.

#include <string>

#include "usd/layer.hpp"

namespace usd::testing {

/// The crate bytes of a layer; a value it cannot store fails the calling test.
std::string write_usdc(const Layer& layer);

}  // namespace usd::testing

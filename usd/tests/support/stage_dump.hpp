#pragma once

#include <string>

#include "usd/stage.hpp"

namespace usd::testing {

/// Every composed prim in path order with its properties and metadata, one line each.
std::string dump_stage(const Stage& stage);

}  // namespace usd::testing

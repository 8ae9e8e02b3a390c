#pragma once

#include <string_view>

namespace usd2vsd_rs::remote {

/// The log target of the remote asset downloads.
inline constexpr std::string_view kLogTarget = "usd2vsd_rs::remote";

}  // namespace usd2vsd_rs::remote

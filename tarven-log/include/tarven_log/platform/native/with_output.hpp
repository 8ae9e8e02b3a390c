#pragma once

#include <cstdio>

#include "tarven_log/layered_subscriber.hpp"

namespace tarven_log::platform::native {

/// `subscriber` with the console layer on top, writing one line per event to `out`:
///
///   2024-05-01T12:00:00.123456Z  WARN tarvensim::loader: skipped 2 meshes path="a.xml"
///
/// (UTC time with microseconds, level right-aligned in five columns, target, message,
/// the other fields as name=value). The level is coloured only when `out` is a terminal
/// and NO_COLOR is not set to a non-empty UTF-8 value when this is called.
LayeredSubscriber with_output(LayeredSubscriber subscriber, std::FILE* out = stderr);

}  // namespace tarven_log::platform::native

#pragma once

// A long solve asks its caller between iterations whether to go on, so that the caller
// (a script's Ctrl-C, a deadline) can end it early. The check runs on the solving
// thread; solves running on several threads at once call one check concurrently.

#include <functional>

namespace tarvensim_ik {

/// True ends the solve with what it has so far; an empty check never does.
using StopCheck = std::function<bool()>;

/// Whether `stop` is set and says to end.
inline bool stop_requested(const StopCheck& stop) { return stop && stop(); }

}  // namespace tarvensim_ik

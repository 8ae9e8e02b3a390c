#pragma once

namespace coacd {

/// Stops the worker threads of log4cplus, the logger OpenVDB writes through, and returns
/// true. log4cplus starts them when it is loaded and joins them at exit; in a child made
/// by fork() they do not exist, so the child's exit would wait for them forever. Nothing
/// here logs asynchronously, so the threads have no work to lose.
bool stop_openvdb_logging_threads();

}  // namespace coacd

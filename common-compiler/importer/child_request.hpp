#pragma once

// The child's half of `run_in_child` (src/mesh/child_process.hpp): the main function of a
// helper program that serves one request within the limits its parent gives it.

#include <functional>
#include <string>
#include <string_view>

namespace common_compiler::mesh {

/// Serves the request of a parent that started this program with `run_in_child`. `argv`
/// holds the processor seconds and the memory bytes the work may use, which are set
/// first (within the hard limits this process inherited; no core dumps); then the whole
/// request is read from the channel, `work` runs on it and its result, or the message of
/// an exception leaving it, goes back (src/mesh/child_protocol.hpp). Ends the process
/// without its exit handlers (a library's static state has nothing left to do, and may
/// wait or report leaks there): with status 0 once the reply is sent, `kBadArguments` for
/// arguments that are not two counts (nothing read), `kOutOfMemory` when memory ran out.
[[noreturn]] void serve_child_request(int argc, char** argv, const std::function<std::string(std::string_view)>& work);

}  // namespace common_compiler::mesh

#pragma once

// What `run_in_child` and the helper programs it starts (importer/child_request.hpp)
// agree on. The helper's arguments are its processor seconds and its memory bytes, in
// that order, in decimal: sizes only, never outside input. The request comes on the
// channel, which the parent then shuts for writing; the reply goes back on it.

namespace common_compiler::mesh::child_protocol {

/// The helper's descriptor of its end of the channel (a stream socket).
inline constexpr int kChannel = 3;

/// The first byte of a reply: the work's result follows, or the message it failed with.
inline constexpr char kResult = 'R';
inline constexpr char kFailure = 'F';

/// The helper's exit status when memory ran out, and for arguments it cannot read.
inline constexpr int kOutOfMemory = 3;
inline constexpr int kBadArguments = 2;

}  // namespace common_compiler::mesh::child_protocol

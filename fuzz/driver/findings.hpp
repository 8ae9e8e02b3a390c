#pragma once

// What ends a run with a finding: the input being run is written to the artifact
// directory as "<kind>-<hash>" and the reason printed, then the process ends with
// status 1 (or by the signal that stopped it). Crashes and sanitizer reports save the
// input through handlers installed once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tarven_fuzz::driver {

/// Where inputs with findings are written; installs the crash handlers.
void init_findings(const std::filesystem::path& artifact_dir);

/// The input now running (kept until the next call; null between runs), for the handlers.
void set_current_input(const std::uint8_t* data, std::size_t size);

/// Saves the current input as `kind`, prints `reason` and ends the process with status 1.
/// Safe to call from a thread that is not the one running the input.
[[noreturn]] void report_finding(std::string_view kind, std::string_view reason);

}  // namespace tarven_fuzz::driver

#pragma once

// The entry every fuzz target defines, with the signature libFuzzer and AFL++'s drivers
// call. It returns 0; a fault shows as a crash, a sanitizer report or an exception that
// escapes (the readers return their errors as values and never throw).

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

/// A target's own mutator, as libFuzzer names it: rewrites `data` (room for `max_size`
/// bytes) into a mutant and returns its size. A target defines it when the driver's byte
/// edits would rarely get past its format's framing; the driver then mutates through it.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) __attribute__((weak));

/// The driver's byte edits on `data`, for a custom mutator; returns the new size.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

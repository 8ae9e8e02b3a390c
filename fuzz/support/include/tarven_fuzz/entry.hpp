#pragma once

// The entry every fuzz target defines, with the signature libFuzzer and AFL++'s drivers
// call. It returns 0; a fault shows as a crash, a sanitizer report or an exception that
// escapes (the readers return their errors as values and never throw).

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

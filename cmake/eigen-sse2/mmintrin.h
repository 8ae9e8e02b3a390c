// Eigen's SSE2 path on arm64 reads <mmintrin.h>: SIMDe's forms, with the x86 names (see Eigen/Core).
#pragma once
#include <simde/x86/sse2.h>

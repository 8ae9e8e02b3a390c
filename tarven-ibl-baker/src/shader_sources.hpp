#pragma once

// The sampler's GLSL 450, held in the program and compiled at run time: a full-screen
// triangle (entry "main") and the fragment source of both passes (entries
// "panoramaToCubeMap" and "filterCubeMap").

namespace IBLLib {

extern const char* const kFullscreenVertexSource;
extern const char* const kFilterFragmentSource;

}  // namespace IBLLib

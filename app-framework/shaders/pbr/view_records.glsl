// The view records (app_framework/render/view.hpp: ViewUniform, PreviousViewData) as
// uniform blocks `view` and PREVIOUS_VIEW_NAME at bindings VIEW_RECORDS_BINDING and the
// one after it of set VIEW_RECORDS_SET; the including file defines the three names, or
// leaves PREVIOUS_VIEW_NAME out to declare `view` alone.
#ifndef VIEW_RECORDS_GLSL
#define VIEW_RECORDS_GLSL

layout(std140, set = VIEW_RECORDS_SET, binding = VIEW_RECORDS_BINDING) uniform View {
  mat4 clip_from_world;
  mat4 unjittered_clip_from_world;
  mat4 world_from_clip;
  mat4 world_from_view;
  mat4 view_from_world;
  mat4 clip_from_view;
  mat4 view_from_clip;
  vec4 world_position;
  vec4 viewport;         // x, y: the viewport's place in the target; z, w: its size
  vec4 jitter_mip_bias;  // jitter in NDC (x, y), mip bias
} view;

#ifdef PREVIOUS_VIEW_NAME
layout(std140, set = VIEW_RECORDS_SET, binding = VIEW_RECORDS_BINDING + 1) uniform PreviousView {
  mat4 clip_from_world;
  mat4 view_from_world;
} PREVIOUS_VIEW_NAME;
#endif

#endif

#version 450
#extension GL_GOOGLE_include_directive : require
// The prefilter's face direction at every compute texel of a cube of `size`² faces, one
// vec4 per texel, face by face, rows in order.
#include "../../../shaders/env_prefilter/env_prefilter_utils.glsl"

layout(local_size_x = 8, local_size_y = 8) in;
layout(push_constant) uniform Size { uint size; };
layout(std430, set = 0, binding = 0) writeonly buffer Directions { vec4 directions[]; };

void face_directions() {
  uvec3 id = gl_GlobalInvocationID;
  if (id.x >= size || id.y >= size) return;
  vec2 uv = (vec2(id.xy) + 0.5) / float(size);
  directions[(id.z * size + id.y) * size + id.x] = vec4(face_direction(id.z, uv), 0.0);
}

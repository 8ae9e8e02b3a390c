#version 450
// output[i] = SCALE · input[i]^2 for i < count (negated with NEGATE); the first invocation also
// writes the indirect dispatch arguments (workgroups that cover `count` values) for a
// following pass.
layout(local_size_x = 64) in;
layout(constant_id = 0) const bool NEGATE = false;
layout(constant_id = 1) const uint SCALE = 1u;

layout(set = 0, binding = 0) readonly buffer Input { float input_values[]; };
layout(set = 0, binding = 1) writeonly buffer Output { float output_values[]; };
layout(set = 0, binding = 2) writeonly buffer Arguments { uint groups[3]; };
layout(push_constant) uniform Count { uint count; };

void square() {
  uint i = gl_GlobalInvocationID.x;
  if (i < count) {
    const float square = float(SCALE) * input_values[i] * input_values[i];
    output_values[i] = NEGATE ? -square : square;
  }
  if (i == 0u) {
    groups[0] = (count + 63u) / 64u;
    groups[1] = 1u;
    groups[2] = 1u;
  }
}

#version 450
// Samples a cube texture at the centre of each face: +X, −X, +Y, −Y, +Z, −Z.
layout(local_size_x = 6) in;

layout(set = 0, binding = 0) uniform textureCube cube;
layout(set = 0, binding = 1) uniform sampler cube_sampler;
layout(set = 0, binding = 2) writeonly buffer Colours { vec4 colours[6]; };

const vec3 directions[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1),
                                   vec3(0, 0, -1));

void cube_faces() {
  const uint i = gl_LocalInvocationID.x;
  colours[i] = textureLod(samplerCube(cube, cube_sampler), directions[i], 0.0);
}

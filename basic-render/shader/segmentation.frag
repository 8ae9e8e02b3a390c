#version 450
// The segmentation id of the mesh being drawn, selected by the group's dynamic offset.
layout(std140, set = 3, binding = 0) uniform SegmentationId {
  uint id;
} segmentation;

layout(location = 0) out uint out_id;

void fragment() { out_id = segmentation.id; }

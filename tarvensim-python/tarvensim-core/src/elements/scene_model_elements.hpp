#pragma once

namespace tarvensim_python::elements {

/// Adds to the registered class `SceneModel` the members that hand out bodies,
/// joints, floating bases and keyframes: the lists, their counts and the lookups.
void add_scene_model_elements();

}  // namespace tarvensim_python::elements

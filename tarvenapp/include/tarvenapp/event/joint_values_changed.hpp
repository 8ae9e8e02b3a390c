#pragma once

// Message sent when joint values were edited (the editor panels); the simulation
// schedule answers it with one forward-kinematics pass per frame.

#include "tarven_utils/type_name.hpp"

namespace tarvenapp::event {

struct JointValuesChanged {};

}  // namespace tarvenapp::event

TARVEN_TYPE_NAME(tarvenapp::event::JointValuesChanged, "tarvenapp::event::JointValuesChanged");

/*
 * Renders a whole model as text by forwarding to `de_wrap::debug_text`.
 */
#include "mjcf_parser/de_wrap/debug_text.hpp"
#include "mjcf_parser/elements/mujoco.hpp"

namespace mjcf_parser::model {

std::string debug_text(const Mujoco& mujoco) { return de_wrap::debug_text(mujoco); }

}  // namespace mjcf_parser::model

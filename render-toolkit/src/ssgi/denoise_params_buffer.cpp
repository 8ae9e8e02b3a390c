#include "render_toolkit/ssgi/denoise_params_buffer.hpp"

#include "tarven_utils/fault.hpp"

namespace render_toolkit::ssgi {

using namespace app_framework::render;

DenoiseParamsBuffer make_denoise_params_buffer(RenderDevice& device) {
  DenoiseParamsBuffer result;
  result.buffer = std::make_shared<DynamicUniformBuffer>(device, std::string{}, denoise_params_alignment);
  for (std::size_t i = 0; i < denoise_param_entries.size(); ++i)
    result.offsets[i] = result.buffer->push(denoise_param_entries[i]);
  // The entries never change: this one write is the buffer's whole life.
  if (!result.buffer->write_buffer(device)) tarven_utils::fault("the denoise parameters were not written");
  return result;
}

}  // namespace render_toolkit::ssgi

#pragma once

// GLSL 450 to SPIR-V 1.0 for a Vulkan 1.0 client through glslang's library, and shader
// modules made from it. The compiler is one process-wide instance: creating it initialises
// glslang's process state, which process exit finalises.

#include <cstdint>
#include <vector>

#include <vulkan/vulkan.h>

#include "tarven_ibl_baker/result.hpp"
#include "tarven_ibl_baker/vk_helper.hpp"

namespace IBLLib {

class ShaderCompiler {
public:
  /// Stages in glslang's numbering.
  enum class Stage : int { Vertex = 0, Fragment = 4 };

  /// The instance, created on first use under a thread-safe once guard.
  static ShaderCompiler& instance();

  /// Compiles the one source string with `entryPoint` as both the SPIR-V entry name and
  /// the source function (bindings and locations mapped automatically, includes
  /// forbidden, optimiser off); prints the compiler's logs on failure. Clears `words`
  /// first.
  bool compile(const char* source, const char* entryPoint, Stage stage, std::vector<std::uint32_t>& words);

  ShaderCompiler(const ShaderCompiler&) = delete;
  ShaderCompiler& operator=(const ShaderCompiler&) = delete;

private:
  ShaderCompiler();
  ~ShaderCompiler();
};

/// ShaderCompilationFailed when the source does not compile, VulkanError when the module
/// cannot be made, Success otherwise.
Result compileShader(vkHelper& helper, const char* source, const char* entryPoint, VkShaderModule& outModule,
                     ShaderCompiler::Stage stage);

}  // namespace IBLLib

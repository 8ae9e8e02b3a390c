/*
 * Compiles GLSL held in memory to SPIR-V with glslang and wraps the words in a Vulkan shader
 * module. One process-wide compiler object holds the library's set-up; compileShader goes through
 * it, and diagnostics are printed to standard output.
 */
#include "tarven_ibl_baker/shader_compiler.hpp"

#include <cstdio>
#include <mutex>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

namespace IBLLib {

// Process-wide glslang set-up, which must precede any parse; the destructor undoes it.
ShaderCompiler::ShaderCompiler() { glslang::InitializeProcess(); }

ShaderCompiler::~ShaderCompiler() { glslang::FinalizeProcess(); }

ShaderCompiler& ShaderCompiler::instance() {
  // A function-local static is built once under the language's own once guard and
  // destroyed at process exit.
  static ShaderCompiler compiler;
  return compiler;
}

bool ShaderCompiler::compile(const char* source, const char* entryPoint, Stage stage,
                             std::vector<std::uint32_t>& words) {
  // Emptied first, so a failed compile cannot leave words from an earlier one.
  words.clear();
  const auto language = static_cast<EShLanguage>(stage);
  glslang::TShader shader(language);
  shader.setStrings(&source, 1);
  // Naming the entry lets one fragment source hold several passes, each compiled under its own
  // function name.
  shader.setEntryPoint(entryPoint);
  shader.setSourceEntryPoint(entryPoint);
  shader.setAutoMapBindings(true);
  shader.setAutoMapLocations(true);
  shader.setEnvInput(glslang::EShSourceGlsl, language, glslang::EShClientVulkan, 100);
  shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
  shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
  const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules);
  glslang::TShader::ForbidIncluder includer;
  if (!shader.parse(GetDefaultResources(), 450, ENoProfile, false, false, messages, includer)) {
    std::printf("%s\n%s\n", shader.getInfoDebugLog(), shader.getInfoLog());
    return false;
  }
  glslang::TProgram program;
  // The program keeps a pointer to the shader. Declaring the shader first means it is destroyed
  // after the program.
  program.addShader(&shader);
  if (!program.link(messages)) {
    std::printf("%s\n", program.getInfoLog());
    return false;
  }
  glslang::TIntermediate* intermediate = program.getIntermediate(language);
  if (!intermediate) {
    std::printf("failed to get intermediate representation \n");
    return false;
  }
  spv::SpvBuildLogger logger;
  glslang::SpvOptions options;
  options.disableOptimizer = true;
  glslang::GlslangToSpv(*intermediate, words, &logger, &options);
  // Generator messages are printed but do not change the result.
  const std::string log = logger.getAllMessages();
  if (!log.empty()) std::printf("%s", log.c_str());
  return true;
}

Result compileShader(vkHelper& helper, const char* source, const char* entryPoint, VkShaderModule& outModule,
                     ShaderCompiler::Stage stage) {
  outModule = VK_NULL_HANDLE;
  std::vector<std::uint32_t> words;
  if (!ShaderCompiler::instance().compile(source, entryPoint, stage, words)) return Result::ShaderCompilationFailed;
  // Vulkan takes the size in bytes: 100 words make 400.
  if (helper.loadShaderModule(outModule, words.data(), words.size() * sizeof(std::uint32_t)) != VK_SUCCESS)
    return Result::VulkanError;
  return Result::Success;
}

}  // namespace IBLLib

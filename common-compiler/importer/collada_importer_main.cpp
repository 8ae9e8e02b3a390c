// The COLLADA importer's program: assimp reads a document here, in a process of its own
// that the DAE reader starts (src/mesh/child_process.hpp), so that a crash, hang or
// runaway allocation on a malformed document ends this process, not the one loading the
// model. The request is an encoded `ColladaRequest`; the reply an encoded `ColladaReply`.

#include "child_request.hpp"
#include "collada_import.hpp"
#include "collada_scene.hpp"

#include <tarven_utils/stack_sized_call.hpp>

#include <stdexcept>

namespace {

using namespace common_compiler::mesh;

// assimp's COLLADA parser reads nested <node> elements by recursion, and its scene's
// nodes are built and deleted the same way: 1,266 bytes of stack per level (measured on
// assimp 5.2.5 with chains of 1,000 to 8,000 nodes; about 20 KiB besides), more than the
// 8 MiB of a main thread hold at 6,600 levels. The importer runs with 2 KiB of stack per
// level of the document's element nesting, which bounds its node nesting.
constexpr std::size_t kImporterStackPerLevel = 2048;

std::string import_request(std::string_view bytes) {
  const auto request = decode_collada_request(bytes);
  if (!request) throw std::runtime_error("received a malformed request");
  std::string reply;
  auto ran = tarven_utils::run_with_stack(tarven_utils::stack_for_depth(request->depth, kImporterStackPerLevel),
                                          [&] { reply = encode_collada_reply(import_collada(request->text, request->quoted)); });
  if (!ran) throw std::runtime_error(ran.error());
  return reply;
}

}  // namespace

int main(int argc, char** argv) { serve_child_request(argc, argv, import_request); }

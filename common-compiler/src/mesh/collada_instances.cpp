#include "collada_instances.hpp"

#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

namespace common_compiler::mesh {

namespace {

/// A node's successors: its child nodes, and the nodes its own <instance_node>
/// elements name (with the element, for the message).
struct Successor {
  pugi::xml_node node;
  pugi::xml_node instance;  // empty for a child node
};

}  // namespace

std::expected<void, std::string> check_node_instances(const pugi::xml_document& document) {
  std::unordered_map<std::string_view, pugi::xml_node> by_id;
  std::vector<pugi::xml_node> nodes;
  // Every <node>, in document order, without recursion.
  std::vector<pugi::xml_node> pending{document.document_element()};
  while (!pending.empty()) {
    const pugi::xml_node element = pending.back();
    pending.pop_back();
    if (std::string_view(element.name()) == "node") {
      nodes.push_back(element);
      if (const pugi::xml_attribute id = element.attribute("id")) by_id.try_emplace(id.value(), element);
    }
    for (pugi::xml_node child = element.last_child(); child; child = child.previous_sibling())
      if (child.type() == pugi::node_element) pending.push_back(child);
  }
  const auto successors = [&](pugi::xml_node node) {
    std::vector<Successor> out;
    for (const pugi::xml_node child : node.children()) {
      const std::string_view name = child.name();
      if (name == "node") out.push_back({child, {}});
      if (name != "instance_node") continue;
      const std::string_view url = child.attribute("url").value();
      if (!url.starts_with('#')) continue;
      if (const auto target = by_id.find(url.substr(1)); target != by_id.end()) out.push_back({target->second, child});
    }
    return out;
  };
  // Depth-first colouring with an explicit stack: a successor still on the stack closes
  // a cycle.
  enum class Mark { unseen, open, done };
  std::unordered_map<const void*, Mark> mark;
  struct Frame {
    pugi::xml_node node;
    std::vector<Successor> next;
    std::size_t at = 0;
  };
  for (const pugi::xml_node start : nodes) {
    if (mark[start.internal_object()] != Mark::unseen) continue;
    mark[start.internal_object()] = Mark::open;
    std::vector<Frame> stack{{start, successors(start)}};
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.at == frame.next.size()) {
        mark[frame.node.internal_object()] = Mark::done;
        stack.pop_back();
        continue;
      }
      const Successor step = frame.next[frame.at++];
      Mark& seen = mark[step.node.internal_object()];
      if (seen == Mark::open) {
        // The cycle runs from the frame of `step.node` to here; child edges alone make
        // a tree, so one of its edges is an instance: the first is named.
        std::size_t first = 0;
        while (stack[first].node != step.node) ++first;
        for (std::size_t k = first; k < stack.size(); ++k) {
          const Successor& edge = stack[k].next[stack[k].at - 1];
          if (!edge.instance) continue;
          return std::unexpected(fmt::format("<node id=\"{}\"> instances itself through <instance_node url=\"{}\">",
                                             edge.node.attribute("id").value(), edge.instance.attribute("url").value()));
        }
      }
      if (seen == Mark::done) continue;
      seen = Mark::open;
      stack.push_back({step.node, successors(step.node)});
    }
  }
  return {};
}

}  // namespace common_compiler::mesh

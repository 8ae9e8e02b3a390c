#pragma once

// Node instancing of a COLLADA document, checked before the COLLADA importer sees it: the
// importer follows <instance_node> by recursion, so a node that instances itself (or an
// ancestor, directly or through other nodes) never ends.

#include <expected>
#include <string>

#include <pugixml.hpp>

namespace common_compiler::mesh {

/// Fails with "<node id=\"{id}\"> instances itself through <instance_node url=\"#{target}\">"
/// for the first node, in document order, on a cycle of child nodes and node instances.
std::expected<void, std::string> check_node_instances(const pugi::xml_document& document);

}  // namespace common_compiler::mesh

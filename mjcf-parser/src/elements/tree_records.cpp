// Copies, comparisons and destruction of the records that hold tree nodes, each over
// the whole tree below it with explicit stacks (nested_lists.hpp).

#include "mjcf_parser/elements/body.hpp"

#include "nested_lists.hpp"

#include <type_traits>
#include <variant>
#include <vector>

namespace mjcf_parser::model {
namespace {

/// How a tree node splits into its own part and the nodes nested in it.
struct TreeLists {
  // Gives the list of nodes nested in `node`, or null for a kind that has none. A const node
  // yields a pointer to a const list, so one function serves both copying and changing walks.
  template <class Node>
  static auto of(Node& node) {
    using List = std::conditional_t<std::is_const_v<Node>, const std::vector<TreeNode>, std::vector<TreeNode>>;
    // The lambda names its return type because the branches return either a list pointer or
    // `nullptr`, which would not deduce to one type.
    return std::visit(
        [](auto& payload) -> List* {
          using P = std::remove_cvref_t<decltype(payload)>;
          if constexpr (std::is_same_v<P, Body>) return &payload.child_nodes;
          else if constexpr (std::is_same_v<P, Frame> || std::is_same_v<P, Replicate>) return &payload.nodes;
          else return nullptr;
        },
        static_cast<std::conditional_t<std::is_const_v<Node>, const TreeNode::variant&, TreeNode::variant&>>(node));
  }

  // Copies a single node without its descendants; nested::copy is handed this through `TreeLists`.
  static TreeNode shallow_copy(const TreeNode& node) {
    return std::visit(
        [](const auto& payload) -> TreeNode {
          using P = std::decay_t<decltype(payload)>;
          // The copy constructors of these three copy the whole tree below them, so using them
          // here would defeat the node by node walk. Other kinds hold no tree list and are copied
          // whole.
          if constexpr (std::is_same_v<P, Body> || std::is_same_v<P, Frame> || std::is_same_v<P, Replicate>)
            return nested::copy_without_list<TreeNode>(payload);
          else return payload;
        },
        static_cast<const TreeNode::variant&>(node));
  }

  static bool shallow_equal(const TreeNode& a, const TreeNode& b) {
    // Must come before the `std::get` below, which throws when `b` holds another kind.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& left) {
          using P = std::decay_t<decltype(left)>;
          const P& right = std::get<P>(b);
          // The `==` of these three compares whole subtrees, so only their own fields are compared
          // here.
          if constexpr (std::is_same_v<P, Body> || std::is_same_v<P, Frame> || std::is_same_v<P, Replicate>)
            return nested::equal_without_list<TreeNode>(left, right);
          else return left == right;
        },
        static_cast<const TreeNode::variant&>(a));
  }
};

/// The special members of a record whose tree nodes are its member `Nodes`.
template <class R, std::vector<TreeNode> R::*Nodes>
struct TreeRecord {
  // Copies the record's own fields first and then fills its node list, since the assignment
  // replaces all of `self`.
  static void copy_from(R& self, const R& other) {
    // The temporary must be taken by move assignment. The copy assignments further down build
    // their copy through this function and would call it again without end.
    self = nested::copy_without_list<TreeNode>(other);
    nested::copy<TreeLists>(other.*Nodes, self.*Nodes);
  }
  // The record's own fields are compared first, so a difference there spares the walk over the
  // tree.
  static bool equal(const R& a, const R& b) {
    return nested::equal_without_list<TreeNode>(a, b) && nested::equal<TreeLists>(a.*Nodes, b.*Nodes);
  }
  // Takes the nested nodes apart before the list's own destructor runs. Otherwise each nested
  // record would be destroyed inside its parent's destructor, and a deep tree could exhaust the
  // call stack.
  static void destroy(R& self) { nested::tear_down<TreeLists>(self.*Nodes); }
};

using BodyRecord = TreeRecord<Body, &Body::child_nodes>;
using WorldBodyRecord = TreeRecord<WorldBody, &WorldBody::child_nodes>;
using FrameRecord = TreeRecord<Frame, &Frame::nodes>;
using ReplicateRecord = TreeRecord<Replicate, &Replicate::nodes>;

}  // namespace

// There is no initializer list, so the members are default-initialized before `copy_from` fills
// them.
Body::Body(const Body& other) { BodyRecord::copy_from(*this, other); }
Body& Body::operator=(const Body& other) {
  // The copy is complete before `*this` changes, so a copy that throws leaves the old value, and
  // `other` may even be a node inside this tree. The temporary has to go to the move assignment;
  // the copy form would call itself.
  if (this != &other) *this = Body(other);
  return *this;
}
Body::~Body() { BodyRecord::destroy(*this); }
bool Body::operator==(const Body& other) const { return BodyRecord::equal(*this, other); }

WorldBody::WorldBody(const WorldBody& other) { WorldBodyRecord::copy_from(*this, other); }
// Follows the same copy-then-move pattern as Body, as do Frame and Replicate.
WorldBody& WorldBody::operator=(const WorldBody& other) {
  if (this != &other) *this = WorldBody(other);
  return *this;
}
WorldBody::~WorldBody() { WorldBodyRecord::destroy(*this); }
bool WorldBody::operator==(const WorldBody& other) const { return WorldBodyRecord::equal(*this, other); }

Frame::Frame(const Frame& other) { FrameRecord::copy_from(*this, other); }
Frame& Frame::operator=(const Frame& other) {
  if (this != &other) *this = Frame(other);
  return *this;
}
Frame::~Frame() { FrameRecord::destroy(*this); }
bool Frame::operator==(const Frame& other) const { return FrameRecord::equal(*this, other); }

Replicate::Replicate(const Replicate& other) { ReplicateRecord::copy_from(*this, other); }
Replicate& Replicate::operator=(const Replicate& other) {
  if (this != &other) *this = Replicate(other);
  return *this;
}
Replicate::~Replicate() { ReplicateRecord::destroy(*this); }
bool Replicate::operator==(const Replicate& other) const { return ReplicateRecord::equal(*this, other); }

}  // namespace mjcf_parser::model

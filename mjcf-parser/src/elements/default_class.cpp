// Copies, comparisons and destruction of default classes, each over the classes
// nested in it with explicit stacks (nested_lists.hpp).

#include "mjcf_parser/elements/default_class.hpp"

#include "nested_lists.hpp"

#include <vector>

namespace mjcf_parser::model::default_ {
namespace {

// Gives the nested helpers access to a class's child list, and copies or compares one class with
// that list left out.
struct ClassLists {
  static std::vector<DefaultClass>* of(DefaultClass& node) { return &node.default_; }
  static const std::vector<DefaultClass>* of(const DefaultClass& node) { return &node.default_; }
  static DefaultClass shallow_copy(const DefaultClass& node) {
    return nested::copy_without_list<DefaultClass>(node);
  }
  static bool shallow_equal(const DefaultClass& a, const DefaultClass& b) {
    return nested::equal_without_list<DefaultClass>(a, b);
  }
};

}  // namespace

// Needs move assignment for the temporary: copy assignment below would call this constructor again
// without end.
DefaultClass::DefaultClass(const DefaultClass& other) {
  *this = nested::copy_without_list<DefaultClass>(other);
  nested::copy<ClassLists>(other.default_, default_);
}

DefaultClass& DefaultClass::operator=(const DefaultClass& other) {
  // The copy is complete before this object changes, so `other` may even be a class nested in this
  // one.
  if (this != &other) *this = DefaultClass(other);
  return *this;
}

DefaultClass::~DefaultClass() { nested::tear_down<ClassLists>(default_); }

// Compares the class's own attributes first; a difference there spares the walk through the nested
// classes.
bool DefaultClass::operator==(const DefaultClass& other) const {
  return nested::equal_without_list<DefaultClass>(*this, other) && nested::equal<ClassLists>(default_, other.default_);
}

}  // namespace mjcf_parser::model::default_

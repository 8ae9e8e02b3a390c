#pragma once

// Applies a list operation to the list its weaker opinions made.

#include <algorithm>
#include <vector>

#include "usd/list_op.hpp"

namespace usd {

/// An explicit list replaces; otherwise deleted items go, added items join the end when
/// missing, prepended and appended items move to the front and the end (in their
/// order), and ordered items move to the front in their order. `same` compares items.
template <class T, class Item, class Make, class Same>
void apply_list_op(const ListOp<T>& op, std::vector<Item>& list, Make make, Same same) {
  auto find = [&](const T& item) {
    return std::find_if(list.begin(), list.end(), [&](const Item& present) { return same(present, item); });
  };
  if (op.is_explicit) {
    list.clear();
    for (const T& item : op.explicit_items) {
      if (find(item) == list.end()) list.push_back(make(item));
    }
    return;
  }
  for (const T& item : op.deleted_items) {
    if (auto at = find(item); at != list.end()) list.erase(at);
  }
  for (const T& item : op.added_items) {
    if (find(item) == list.end()) list.push_back(make(item));
  }
  auto remove_all = [&](const std::vector<T>& items) {
    for (const T& item : items) {
      if (auto at = find(item); at != list.end()) list.erase(at);
    }
  };
  remove_all(op.prepended_items);
  std::vector<Item> front;
  for (const T& item : op.prepended_items) front.push_back(make(item));
  list.insert(list.begin(), front.begin(), front.end());
  remove_all(op.appended_items);
  for (const T& item : op.appended_items) list.push_back(make(item));
  std::vector<Item> ordered;
  for (const T& item : op.ordered_items) {
    if (auto at = find(item); at != list.end()) {
      ordered.push_back(*at);
      list.erase(at);
    }
  }
  list.insert(list.begin(), ordered.begin(), ordered.end());
}

/// The same for plain items.
template <class T>
void apply_list_op(const ListOp<T>& op, std::vector<T>& list) {
  apply_list_op(
      op, list, [](const T& item) { return item; }, [](const T& present, const T& item) { return present == item; });
}

}  // namespace usd

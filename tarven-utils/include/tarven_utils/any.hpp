#pragma once

// Turning an object held behind an interface back into its concrete type.
//
// `as_any()` yields a type-erased reference that carries the identity of the
// object's concrete type; `downcast<T>()` gives the object as a T exactly when
// that identity is T's (a base or derived type does not match), else null.

#include <typeinfo>

namespace tarven_utils::any {

/// A shared type-erased reference.
class AnyRef {
public:
  /// `obj` as its own static type T (the concrete type when called from T itself).
  template <class T>
  static AnyRef of(const T& obj) {
    return AnyRef(typeid(T), &obj);
  }

  const std::type_info& type() const { return *type_; }

  template <class T>
  const T* downcast() const {
    return *type_ == typeid(T) ? static_cast<const T*>(ptr_) : nullptr;
  }

private:
  AnyRef(const std::type_info& type, const void* ptr) : type_(&type), ptr_(ptr) {}

  const std::type_info* type_;
  const void* ptr_;
};

/// An exclusive type-erased reference.
class AnyMut {
public:
  template <class T>
  static AnyMut of(T& obj) {
    return AnyMut(typeid(T), &obj);
  }

  const std::type_info& type() const { return *type_; }

  template <class T>
  T* downcast() const {
    return *type_ == typeid(T) ? static_cast<T*>(ptr_) : nullptr;
  }

private:
  AnyMut(const std::type_info& type, void* ptr) : type_(&type), ptr_(ptr) {}

  const std::type_info* type_;
  void* ptr_;
};

/// The downcasting interface. Every implementation is the trivial one: return
/// `AnyRef::of(*this)` / `AnyMut::of(*this)` from the concrete (final) type.
class AsAny {
public:
  virtual ~AsAny() = default;
  virtual AnyRef as_any() const = 0;
  virtual AnyMut as_any_mut() = 0;
};

}  // namespace tarven_utils::any

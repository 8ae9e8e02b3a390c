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
  /// A view of nothing: every downcast is null.
  AnyRef() = default;

  /// `obj` as its own static type T (the concrete type when called from T itself).
  template <class T>
  static AnyRef of(const T& obj) {
    return AnyRef(typeid(T), &obj);
  }

  const std::type_info& type() const { return *type_; }
  /// True for a view of nothing.
  bool is_null() const { return ptr_ == nullptr; }

  /// The identity objects' addresses first: one object per type is the common
  /// case, and the names decide only when there are two (from two binaries).
  template <class T>
  const T* downcast() const {
    return type_ == &typeid(T) || *type_ == typeid(T) ? static_cast<const T*>(ptr_) : nullptr;
  }
  /// The object when its identity object is T's own, else null: `downcast`'s first
  /// test alone, for callers that fall back on `downcast` when it fails.
  template <class T>
  const T* exact() const {
    return type_ == &typeid(T) ? static_cast<const T*>(ptr_) : nullptr;
  }

private:
  AnyRef(const std::type_info& type, const void* ptr) : type_(&type), ptr_(ptr) {}

  const std::type_info* type_ = &typeid(void);
  const void* ptr_ = nullptr;
};

/// An exclusive type-erased reference.
class AnyMut {
public:
  /// A view of nothing: every downcast is null.
  AnyMut() = default;

  template <class T>
  static AnyMut of(T& obj) {
    return AnyMut(typeid(T), &obj);
  }

  const std::type_info& type() const { return *type_; }

  /// As `AnyRef::downcast`.
  template <class T>
  T* downcast() const {
    return type_ == &typeid(T) || *type_ == typeid(T) ? static_cast<T*>(ptr_) : nullptr;
  }
  /// As `AnyRef::exact`.
  template <class T>
  T* exact() const {
    return type_ == &typeid(T) ? static_cast<T*>(ptr_) : nullptr;
  }

private:
  AnyMut(const std::type_info& type, void* ptr) : type_(&type), ptr_(ptr) {}

  const std::type_info* type_ = &typeid(void);
  void* ptr_ = nullptr;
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

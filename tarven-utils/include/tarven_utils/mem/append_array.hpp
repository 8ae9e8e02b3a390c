#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace tarven_utils::mem {

/// A growable array of a trivially copyable type for a writer that appends blocks
/// of unknown length: `room(n)` makes space for n more elements with one capacity
/// test and hands back where they go, left unwritten; the writer stores what it
/// keeps through that pointer and counts it in once (`add_written`). A vector needs
/// either a zero fill (`resize`) or a capacity test and an end update per element
/// (`push_back`). Grows by doubling; `clear` and `truncate` keep the storage.
template <class T>
  requires std::is_trivially_copyable_v<T>
class AppendArray {
public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  AppendArray() = default;
  AppendArray(const AppendArray& other) { append(other.begin(), other.size()); }
  AppendArray(AppendArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  AppendArray& operator=(const AppendArray& other) {
    if (this != &other) {
      clear();
      append(other.begin(), other.size());
    }
    return *this;
  }
  AppendArray& operator=(AppendArray&& other) noexcept {
    AppendArray(std::move(other)).swap(*this);
    return *this;
  }
  ~AppendArray() { std::allocator<T>().deallocate(data_, capacity_); }

  void swap(AppendArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t k) { return data_[k]; }
  const T& operator[](std::size_t k) const { return data_[k]; }

  /// Where `n` more elements go: room for them, left unwritten and not yet counted.
  T* room(std::size_t n) {
    if (capacity_ - size_ < n) grow(size_ + n);
    return data_ + size_;
  }
  /// Counts in the first `n` elements written at `room`'s pointer (n at most the
  /// room asked for).
  void add_written(std::size_t n) { size_ += n; }

  void push_back(const T& value) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = value;
  }
  void append(const T* values, std::size_t n) {
    std::copy_n(values, n, room(n));
    size_ += n;
  }
  /// Keeps the first `n` elements (n at most the size).
  void truncate(std::size_t n) { size_ = std::min(size_, n); }
  void clear() { size_ = 0; }

  friend bool operator==(const AppendArray& a, const AppendArray& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

private:
  /// Room for `needed` elements at least: twice the capacity when that is more.
  [[gnu::noinline]] void grow(std::size_t needed) {
    const std::size_t capacity = std::max(needed, 2 * capacity_);
    T* const data = std::allocator<T>().allocate(capacity);
    std::copy_n(data_, size_, data);
    std::allocator<T>().deallocate(data_, capacity_);
    data_ = data;
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tarven_utils::mem

#pragma once
// The member list of a record: the library's insertion-ordered map, plus a
// stamp that changes whenever the set of keys may have changed. A look-up
// that found no key can then be remembered until the stamp moves on, which
// matters because the battle asks units for keys they mostly lack.
//
// The map is inherited privately, so every way to add, drop or reorder keys
// goes through a member below that takes a fresh stamp; a way not listed
// here does not compile. Writes to a member's value keep the stamp: they
// cannot change which keys are there.
#include <atomic>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <exception>
#include <utility>

#include <nlohmann/ordered_map.hpp>

namespace tovel {

namespace record_detail {
// Stamps are unique across threads: each thread draws blocks of them from
// one shared counter, so a map made on one thread never reuses a stamp that
// another thread remembered for a map freed at the same address.
inline constexpr uint64_t STAMP_BLOCK = uint64_t{1} << 20;
inline std::atomic<uint64_t> next_block{STAMP_BLOCK};
inline thread_local uint64_t last_stamp = STAMP_BLOCK - 1;

[[gnu::noinline]] inline uint64_t take_block() {
  return last_stamp = next_block.fetch_add(STAMP_BLOCK, std::memory_order_relaxed);
}
inline uint64_t fresh_stamp() {
  const uint64_t s = ++last_stamp;
  if ((s & (STAMP_BLOCK - 1)) == 0) [[unlikely]]
    return take_block();
  return s;
}
}  // namespace record_detail

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class RecordMap : private nlohmann::ordered_map<Key, T, IgnoredLess, Allocator> {
  using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;

 public:
  using typename Base::Container;
  using typename Base::const_iterator;
  using typename Base::iterator;
  using typename Base::key_compare;
  using typename Base::key_type;
  using typename Base::mapped_type;
  using typename Base::size_type;
  using typename Base::value_type;
  using allocator_type = typename Container::allocator_type;
  using difference_type = typename Container::difference_type;
  using reference = typename Container::reference;
  using const_reference = typename Container::const_reference;
  using pointer = typename Container::pointer;
  using const_pointer = typename Container::const_pointer;
  using reverse_iterator = typename Container::reverse_iterator;
  using const_reverse_iterator = typename Container::const_reverse_iterator;

  RecordMap() noexcept(noexcept(Base())) = default;
  explicit RecordMap(const Allocator& alloc) : Base(alloc) {}
  template <class It>
  RecordMap(It first, It last, const Allocator& alloc = Allocator()) : Base(first, last, alloc) {}
  RecordMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator()) : Base(init, alloc) {}
  RecordMap(const RecordMap& other) : Base(other) {}
  RecordMap(RecordMap&& other) noexcept : Base(std::move(other)) { other.touch(); }
  // The pairs' keys are const, so a copy goes in by swapping.
  RecordMap& operator=(const RecordMap& other) {
    if (this != &other) {
      RecordMap copy(other);
      swap(copy);
    }
    return *this;
  }
  RecordMap& operator=(RecordMap&& other) noexcept {
    touch();
    other.touch();
    Base::operator=(std::move(other));
    return *this;
  }
  ~RecordMap() = default;

  // Changes only when keys may have come, gone or moved.
  uint64_t stamp() const noexcept { return stamp_; }

  // Reading, and writing values in place: the keys stay as they are.
  using Base::at;
  using Base::back;
  using Base::begin;
  using Base::capacity;
  using Base::cbegin;
  using Base::cend;
  using Base::count;
  using Base::crbegin;
  using Base::crend;
  using Base::data;
  using Base::empty;
  using Base::end;
  using Base::find;
  using Base::front;
  using Base::get_allocator;
  using Base::max_size;
  using Base::rbegin;
  using Base::rend;
  using Base::reserve;
  using Base::shrink_to_fit;
  using Base::size;

  template <class K>
  const T& operator[](K&& key) const {
    return Base::operator[](std::forward<K>(key));
  }

  // Everything that can change the keys takes a fresh stamp. These four
  // only add or only drop keys, so a size that stayed means the same keys:
  // writing a member through operator[] is common and keeps what was
  // remembered. One that throws half-way takes a stamp all the same.
  template <class K>
  T& operator[](K&& key) {
    return counted([&]() -> T& { return Base::operator[](std::forward<K>(key)); });
  }
  template <class... A>
  decltype(auto) emplace(A&&... a) {
    return counted([&]() -> decltype(auto) { return Base::emplace(std::forward<A>(a)...); });
  }
  template <class... A>
  decltype(auto) insert(A&&... a) {
    return counted([&]() -> decltype(auto) { return Base::insert(std::forward<A>(a)...); });
  }
  template <class... A>
  decltype(auto) erase(A&&... a) {
    return counted([&]() -> decltype(auto) { return Base::erase(std::forward<A>(a)...); });
  }
  template <class... A>
  decltype(auto) emplace_back(A&&... a) {
    touch();
    return Base::emplace_back(std::forward<A>(a)...);
  }
  void push_back(const value_type& v) {
    touch();
    Base::push_back(v);
  }
  void push_back(value_type&& v) {
    touch();
    Base::push_back(std::move(v));
  }
  void pop_back() {
    touch();
    Base::pop_back();
  }
  void clear() noexcept {
    touch();
    Base::clear();
  }
  void swap(RecordMap& other) noexcept {
    touch();
    other.touch();
    Base::swap(other);
  }
  friend void swap(RecordMap& a, RecordMap& b) noexcept { a.swap(b); }

  friend bool operator==(const RecordMap& a, const RecordMap& b) { return a.pairs() == b.pairs(); }
  friend auto operator<=>(const RecordMap& a, const RecordMap& b) { return a.pairs() <=> b.pairs(); }

 private:
  void touch() noexcept { stamp_ = record_detail::fresh_stamp(); }

  template <class F>
  decltype(auto) counted(F&& change) {
    struct Count {
      RecordMap& map;
      size_type before = map.size();
      int unwinding = std::uncaught_exceptions();
      ~Count() {
        if (map.size() != before || std::uncaught_exceptions() != unwinding) map.touch();
      }
    } count{*this};
    return change();
  }
  const Container& pairs() const noexcept { return *this; }

  uint64_t stamp_ = record_detail::fresh_stamp();
};

}  // namespace tovel

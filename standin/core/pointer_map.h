// A map from pointers to small values in one block of memory: open
// addressing in a table of a power of two slots, at most half of them used.
// No record per entry, one allocation per doubling. Keys are never null, and
// entries are never removed (each map lives as long as one computation: the
// styles of a document, a page's layout). Portable, no Win32.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace standin {

template <class Key, class Value>
class PointerMap {
 public:
  // The value of key, or null when it has none.
  const Value* Find(const Key* key) const {
    if (slots_.empty() || !key) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key, mask);; i = (i + 1) & mask) {
      if (slots_[i].key == key) return &slots_[i].value;
      if (!slots_[i].key) return nullptr;
    }
  }

  // The value of key, default-made when it is new. The reference holds until
  // the next new key (the table may move).
  Value& operator[](const Key* key) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    size_t i = Hash(key, mask);
    while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask;
    if (!slots_[i].key) {
      slots_[i].key = key;
      ++used_;
    }
    return slots_[i].value;
  }

  size_t size() const { return used_; }

 private:
  struct Slot {
    const Key* key = nullptr;
    Value value{};
  };

  static size_t Hash(const Key* key, size_t mask) {
    size_t bits = reinterpret_cast<uintptr_t>(key);
    bits ^= bits >> 15;
    return (bits * 2654435761u) & mask;
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    used_ = 0;
    for (Slot& slot : old)
      if (slot.key) (*this)[slot.key] = std::move(slot.value);
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace standin

// Back/forward list; see history.h.
#include "history.h"

#include <utility>

namespace standin {

// Keeps a bounded list of pages and a position in it: navigating cuts the tail and appends, while
// moves just shift the index, so index_ stays below the size unless the list is empty.
void History::Navigate(HistoryEntry entry) {
  // With index_ 1 of 4 entries, entries 2 and 3 go.
  if (!entries_.empty()) entries_.erase(entries_.begin() + long(index_) + 1, entries_.end());
  entries_.push_back(std::move(entry));
  while (entries_.size() > maxLength_) entries_.pop_front();
  index_ = entries_.size() - 1;
}

void History::ReplaceCurrent(HistoryEntry entry) {
  if (entries_.empty()) {
    Navigate(std::move(entry));
    return;
  }
  entries_[index_] = std::move(entry);
}

bool History::CanGo(int offset) const {
  if (entries_.empty()) return false;
  // Signed arithmetic lets -1 from index 0 give -1 instead of wrapping.
  long long target = static_cast<long long>(index_) + offset;
  return target >= 0 && target < static_cast<long long>(entries_.size());
}

const HistoryEntry* History::Go(int offset) {
  if (!CanGo(offset)) return nullptr;
  index_ = static_cast<size_t>(static_cast<long long>(index_) + offset);
  return &entries_[index_];
}

void History::SetCurrentTitle(std::string_view title) {
  if (HistoryEntry* e = Current()) e->title.assign(title);
}

void History::Clear() {
  entries_.clear();
  index_ = 0;
}

}  // namespace standin

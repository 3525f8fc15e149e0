// The back/forward list of a view. Navigate appends after the current entry
// and drops the forward entries; the list keeps at most maxLength entries,
// dropping the oldest. Pointers returned stay valid until the next change.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace standin {

struct HistoryEntry {
  std::string url;
  std::string title;
  bool hasPostData = false;  // the page came from a form POST (reload asks to resend)
  std::string postData;      // the POST body, when the caller keeps it
  int scrollY = 0;           // scroll position to restore on back/forward
  bool inMemory = false;     // the page was given as a string, not fetched from url
  std::string html;          // that string (UTF-8), shown again on back, forward and reload
  // Entries of one shown document (a fragment, pushState) share its number:
  // going between them keeps the document.
  unsigned document = 0;
  bool hasState = false;     // pushState gave the entry a state (as JSON text)
  std::string state;
};

class History {
 public:
  explicit History(size_t maxLength = 100) : maxLength_(maxLength ? maxLength : 1) {}

  // A new page: drops the entries after the current one, appends, caps.
  void Navigate(HistoryEntry entry);
  // location.replace / redirects: the current entry becomes entry (or it is
  // appended when the list is empty).
  void ReplaceCurrent(HistoryEntry entry);

  bool CanGoBack() const { return index_ > 0; }
  bool CanGoForward() const { return !entries_.empty() && index_ + 1 < entries_.size(); }
  bool CanGo(int offset) const;

  // Move the position; return the new current entry, or nullptr (and stay)
  // when there is nothing in that direction.
  const HistoryEntry* Back() { return Go(-1); }
  const HistoryEntry* Forward() { return Go(1); }
  const HistoryEntry* Go(int offset);  // history.go(n); Go(0) is a reload

  // The entry to load again: the current one; the position is kept.
  const HistoryEntry* Reload() const { return Current(); }

  const HistoryEntry* Current() const { return entries_.empty() ? nullptr : &entries_[index_]; }
  HistoryEntry* Current() { return entries_.empty() ? nullptr : &entries_[index_]; }
  void SetCurrentTitle(std::string_view title);

  size_t Size() const { return entries_.size(); }
  size_t Index() const { return index_; }  // of the current entry (0 when empty)
  const HistoryEntry& At(size_t index) const { return entries_.at(index); }
  void Clear();

 private:
  std::deque<HistoryEntry> entries_;
  size_t index_ = 0;
  size_t maxLength_;
};

}  // namespace standin

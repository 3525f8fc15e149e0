// Web storage: the key/value areas of localStorage and sessionStorage. A
// local area belongs to an origin and a folder (the one
// wkeSetLocalStorageFullPath names, or none: kept in memory for the
// process); every view that asks for the same folder and origin gets the
// same area, so two views never write over each other, and what one writes
// the other reads at once. A changed area is written to its file soon after
// (a temporary file, then moved over the old one, so a file is never half
// written), and once more when the engine ends.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace standin {

class StorageArea {
 public:
  // What one area may hold: keys and values together, in UTF-16 units, as browsers count.
  static constexpr size_t kQuotaUnits = 5u << 20;

  size_t Length() const { return order_.size(); }
  // The key at index in the order keys were first set; null beyond the end.
  const std::string* Key(size_t index) const;
  const std::string* Get(const std::string& key) const;
  // The changes, each made by observer `from` (0: none), which hears
  // nothing of it. Set is false (and nothing changes) when the area would
  // grow past its quota.
  bool Set(const std::string& key, const std::string& value, int from = 0);
  void Remove(const std::string& key, int from = 0);
  void Clear(int from = 0);

  // A change (no key and no values: the area was cleared) for every
  // observer but the one that made it; observers remove themselves.
  struct Change {
    const std::string* key;
    const std::string* oldValue;
    const std::string* newValue;
  };
  using Observer = std::function<void(const Change&)>;
  int AddObserver(Observer observer);
  void RemoveObserver(int id);

  // Called after every change (the store saves the area).
  std::function<void()> changed;

  // UTF-8 text of the area and back, one entry a line (for its file).
  std::string Serialize() const;
  void Deserialize(const std::string& text);

 private:
  void Notify(const Change& change, int from);
  size_t Units(const std::string& text) const;

  std::map<std::string, std::string> values_;
  std::vector<std::string> order_;
  size_t units_ = 0;
  std::map<int, Observer> observers_;
  int nextObserver_ = 1;
};

// The local storage area of an origin in a folder (UTF-16 path, "" for
// memory only), read from the folder's file on first use.
StorageArea& LocalStorageArea(const std::wstring& folder, const std::string& origin);

// Writes every changed area now (the engine ends; the areas stay, since views
// the program never destroyed may still use them).
void SaveLocalStorage();

}  // namespace standin

// Web storage areas and the files of the local ones.
#include "platform/local_storage.h"

#include <filesystem>
#include <memory>
#include <set>

#include "platform/engine.h"
#include "platform/files.h"

namespace standin {
namespace {

// Keeps key/value areas under a size quota, one per folder and origin, and stores those that have
// a folder as text files. A change to an area calls its changed hook first and its observers
// after; the hook marks the area unsaved and posts a single task that writes all marked areas
// together. An area's file is read once, when the area is first asked for.
constexpr char kFileHeader[] = "qlookup local storage 1";

// A raw tab ends the key and a raw newline ends the record, so neither may appear inside a text.
// The key "a", tab, "b" is written as a\tb with a backslash and a letter.
void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

std::string Unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// The file name of an origin: letters, digits, '.' and '-' as they are,
// every other byte as _XX, so no two origins share a file.
std::wstring FileNameOf(const std::string& origin) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::wstring name;
  for (unsigned char c : origin) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
      name += static_cast<wchar_t>(c);
    } else {
      name += L'_';
      name += static_cast<wchar_t>(kHex[c >> 4]);
      name += static_cast<wchar_t>(kHex[c & 15]);
    }
  }
  return name + L".localstorage";
}

struct StoredArea {
  StorageArea area;
  std::filesystem::path file;  // empty: memory only
};

struct LocalStore {
  // Areas are held by pointer so that their addresses stay fixed: the unsaved set, the changed
  // hooks and callers of LocalStorageArea refer to them directly.
  std::map<std::pair<std::wstring, std::string>, std::unique_ptr<StoredArea>> areas;
  std::set<StoredArea*> unsaved;
  bool savePosted = false;
};

LocalStore& Store() {
  static LocalStore store;
  return store;
}

void Save(StoredArea& stored) { ReplaceFileContents(stored.file, stored.area.Serialize()); }

void SaveUnsaved() {
  LocalStore& store = Store();
  // The flag and the set are reset before the writing, so a later change posts a new task. A task
  // still queued after a direct call finds only what was marked since.
  store.savePosted = false;
  std::vector<StoredArea*> unsaved(store.unsaved.begin(), store.unsaved.end());
  store.unsaved.clear();
  for (StoredArea* stored : unsaved) Save(*stored);
}

}  // namespace

const std::string* StorageArea::Key(size_t index) const { return index < order_.size() ? &order_[index] : nullptr; }

const std::string* StorageArea::Get(const std::string& key) const {
  auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

// UTF-16 units of UTF-8 text: one per code point, two for those beyond the BMP.
size_t StorageArea::Units(const std::string& text) const {
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;
    // A lead byte of F0 or more starts a four-byte character, which takes a surrogate pair: F0 9F
    // 98 80 counts 2 for its lead byte and nothing for the rest.
    if (c >= 0xF0) ++units;
  }
  return units;
}

bool StorageArea::Set(const std::string& key, const std::string& value, int from) {
  auto found = values_.find(key);
  size_t before = found == values_.end() ? 0 : Units(key) + Units(found->second);
  size_t after = Units(key) + Units(value);
  // The old pair is already part of units_, so the subtraction cannot wrap. Replacing "abc" by
  // "abcde" under the key "k" gives 4 before and 6 after, a growth of 2. A refused change leaves
  // the area untouched.
  if (units_ - before + after > kQuotaUnits) return false;
  std::string old;
  bool existed = found != values_.end();
  if (existed) {
    // Storing the same value again succeeds but tells nobody and causes no save.
    if (found->second == value) return true;
    old = std::move(found->second);
    found->second = value;
  } else {
    values_.emplace(key, value);
    order_.push_back(key);
  }
  units_ = units_ - before + after;
  // The change points at the caller's strings and a local one, so it is good only during the call.
  Notify({&key, existed ? &old : nullptr, &value}, from);
  return true;
}

void StorageArea::Remove(const std::string& key, int from) {
  auto found = values_.find(key);
  if (found == values_.end()) return;
  std::string old = std::move(found->second);
  units_ -= Units(key) + Units(old);
  values_.erase(found);
  std::erase(order_, key);
  Notify({&key, &old, nullptr}, from);
}

void StorageArea::Clear(int from) {
  if (values_.empty()) return;
  values_.clear();
  order_.clear();
  units_ = 0;
  // Three nulls mean that the whole area was emptied; an area already empty reports nothing.
  Notify({nullptr, nullptr, nullptr}, from);
}

int StorageArea::AddObserver(Observer observer) {
  int id = nextObserver_++;
  observers_[id] = std::move(observer);
  return id;
}

void StorageArea::RemoveObserver(int id) { observers_.erase(id); }

void StorageArea::Notify(const Change& change, int from) {
  if (changed) changed();
  // An observer may remove itself or others while it hears the change.
  std::vector<int> ids;
  for (const auto& [id, observer] : observers_)
    if (id != from) ids.push_back(id);
  for (int id : ids) {
    auto found = observers_.find(id);
    if (found == observers_.end()) continue;
    // Called through a copy, since an observer that removes itself would otherwise destroy the
    // function being run.
    Observer observer = found->second;
    observer(change);
  }
}

std::string StorageArea::Serialize() const {
  std::string text = std::string(kFileHeader) + "\n";
  // Written in insertion order, so Key gives the same indexes after a reload.
  for (const std::string& key : order_) {
    AppendEscaped(text, key);
    text += '\t';
    AppendEscaped(text, values_.at(key));
    text += '\n';
  }
  return text;
}

void StorageArea::Deserialize(const std::string& text) {
  values_.clear();
  order_.clear();
  units_ = 0;
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kFileHeader) return;
  while (std::getline(lines, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;  // a damaged line is left out
    std::string key = Unescaped(std::string_view(line).substr(0, tab));
    std::string value = Unescaped(std::string_view(line).substr(tab + 1));
    size_t units = Units(key) + Units(value);
    // The first of two equal keys wins. A pair too big for the remaining quota is skipped, while
    // smaller ones after it may still fit.
    if (values_.count(key) || units_ + units > kQuotaUnits) continue;
    values_.emplace(key, std::move(value));
    order_.push_back(std::move(key));
    units_ += units;
  }
}

StorageArea& LocalStorageArea(const std::wstring& folder, const std::string& origin) {
  LocalStore& store = Store();
  std::unique_ptr<StoredArea>& slot = store.areas[{folder, origin}];
  if (slot) return slot->area;
  slot = std::make_unique<StoredArea>();
  StoredArea* stored = slot.get();
  if (!folder.empty()) {
    stored->file = std::filesystem::path(folder) / FileNameOf(origin);
    // A file that yields no contents becomes an empty text, which fails the header check and
    // leaves the area empty.
    stored->area.Deserialize(ReadWholeFile(stored->file).value_or(std::string()));
    stored->area.changed = [stored] {
      LocalStore& saving = Store();
      saving.unsaved.insert(stored);
      if (!saving.savePosted) {
        saving.savePosted = true;
        PostTask(SaveUnsaved);
      }
    };
  }
  return stored->area;
}

void SaveLocalStorage() { SaveUnsaved(); }

}  // namespace standin

// The system clipboard: see clipboard.h.
#include "platform/clipboard.h"

#include <windows.h>

#include <cstring>

#include "platform/engine.h"
#include "platform/text.h"

namespace standin {
namespace {

// The clipboard, open while it lives. Another process may hold it for a
// moment: a few tries are made.
class OpenClipboardScope {
 public:
  OpenClipboardScope() {
    for (int attempt = 0; attempt < 5 && !open_; ++attempt) {
      open_ = OpenClipboard(EngineWindow());
      if (!open_) Sleep(10);
    }
  }
  ~OpenClipboardScope() {
    if (open_) CloseClipboard();
  }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_ = false;
};

// Line breaks as the clipboard's text has them on Windows: CR LF.
std::wstring WithCrLf(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
    out += text[i];
  }
  return out;
}

}  // namespace

bool WriteClipboardText(std::string_view utf8) {
  std::wstring text = WithCrLf(Wide(utf8));
  OpenClipboardScope clipboard;
  if (!clipboard || !EmptyClipboard()) return false;
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return false;
  if (void* target = GlobalLock(memory)) {
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory)) return true;  // the clipboard owns it now
  }
  GlobalFree(memory);
  return false;
}

std::optional<std::string> ReadClipboardText() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
  OpenClipboardScope clipboard;
  if (!clipboard) return std::nullopt;
  HANDLE memory = GetClipboardData(CF_UNICODETEXT);
  if (!memory) return std::nullopt;
  const wchar_t* text = static_cast<const wchar_t*>(GlobalLock(memory));
  if (!text) return std::nullopt;
  // The text ends at its first NUL or at the end of its block, whichever comes first.
  size_t units = GlobalSize(memory) / sizeof(wchar_t), length = 0;
  while (length < units && text[length]) ++length;
  std::string result = Utf8(std::wstring_view(text, length));
  GlobalUnlock(memory);
  return result;
}

bool ClipboardHasText() { return IsClipboardFormatAvailable(CF_UNICODETEXT); }

}  // namespace standin

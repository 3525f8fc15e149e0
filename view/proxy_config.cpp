// The proxy setting: SetViewProxy packs its arguments into the engine's
// 208-byte proxy record, hands the record to the engine for one call and
// frees it again.
//
// The record and the UTF-8 forms of its texts hold the password in the clear,
// so each of them is wiped before it goes back to the heap: nothing of the
// password stays behind in freed memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/engine_api.h"
#include "view/browser_view.h"

namespace view {

namespace {

static_assert(offsetof(wkeProxy, type) == 0);
static_assert(offsetof(wkeProxy, hostname) == 4);
static_assert(offsetof(wkeProxy, port) == 104);
static_assert(offsetof(wkeProxy, username) == 106);
static_assert(offsetof(wkeProxy, password) == 156);

// Zeroes `count` bytes through a volatile pointer, so the compiler keeps the
// writes although the memory is freed right after.
void Wipe(void* bytes, size_t count) {
  auto* target = static_cast<volatile unsigned char*>(bytes);
  for (size_t i = 0; i < count; ++i) target[i] = 0;
}

void WipeAndFreeRecord(wkeProxy* record) {
  Wipe(record, sizeof *record);
  api::HeapFree(api::GetProcessHeap(), 0, record);
}

using ProxyRecord = engine::Owned<wkeProxy*, WipeAndFreeRecord>;

// Copies program text into a record field as UTF-8, cut to the field's size
// less one byte, so the field always ends in a zero byte. The cut counts bytes
// and may end inside a character; the partial sequence is copied as it is. An
// empty text leaves the field as it is: zero. The conversion goes the same two
// steps as TextToUtf8, and both temporaries are wiped before they are freed.
template <size_t FieldSize>
void CopyField(char (&field)[FieldSize], const char* text) {
  if (!text || !*text) return;
  engine::TextBlock wide = engine::TextToWide(text);
  engine::ProgramText utf8 = engine::WideToText(wide.get(), engine::kUtf8CodePage);
  size_t length = std::min(std::strlen(utf8.c_str()), FieldSize - 1);
  std::memcpy(field, utf8.c_str(), length);
  Wipe(wide.data(), wide.length());
  if (utf8) Wipe(utf8.get(), std::strlen(utf8.get()));
}

// The zero-filled record with the five settings in place; none when the heap
// is exhausted.
ProxyRecord BuildProxyRecord(int type, const char* host, int port, const char* user, const char* password) {
  ProxyRecord record(static_cast<wkeProxy*>(api::HeapAlloc(api::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(wkeProxy))));
  if (!record) return record;
  record.get()->type = type;
  CopyField(record.get()->hostname, host);
  record.get()->port = static_cast<uint16_t>(port);
  CopyField(record.get()->username, user);
  CopyField(record.get()->password, password);
  return record;
}

}  // namespace

// The engine copies the settings during the call, so the record is wiped and
// freed as soon as the call returns. Without a record nothing reaches the
// engine.
void BrowserView::SetViewProxy(int type, const char* host, int port, const char* user, const char* password) {
  if (!webView) return;
  ProxyRecord record = BuildProxyRecord(type, host, port, user, password);
  if (record) api::wkeSetViewProxy(webView, record.get());
}

}  // namespace view

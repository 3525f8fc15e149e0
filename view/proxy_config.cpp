// The proxy setting: SetViewProxy packs its arguments into the engine's
// 208-byte proxy record (view/proxy_record.h), hands the record to the engine
// for one call and frees it again.
//
// The record and the UTF-8 forms of its texts hold the password in the clear,
// so each of them is wiped before it goes back to the heap: nothing of the
// password stays behind in freed memory.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/engine_api.h"
#include "view/browser_view.h"
#include "view/proxy_record.h"

namespace view {

namespace {

static_assert(sizeof(wkeProxy) == kProxyRecordSize);
static_assert(offsetof(wkeProxy, type) == kProxyType.offset && sizeof(wkeProxy::type) == kProxyType.size);
static_assert(offsetof(wkeProxy, hostname) == kProxyHost.offset && sizeof(wkeProxy::hostname) == kProxyHost.size);
static_assert(offsetof(wkeProxy, port) == kProxyPort.offset && sizeof(wkeProxy::port) == kProxyPort.size);
static_assert(offsetof(wkeProxy, username) == kProxyUser.offset && sizeof(wkeProxy::username) == kProxyUser.size);
static_assert(offsetof(wkeProxy, password) == kProxyPassword.offset &&
              sizeof(wkeProxy::password) == kProxyPassword.size);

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

// Program text in UTF-8 for one record, wiped when it goes. An empty or absent
// text stays empty. The conversion goes the same two steps as TextToUtf8, and
// the UTF-16 step is wiped at once.
class Utf8Setting {
 public:
  explicit Utf8Setting(const char* text) {
    if (!text || !*text) return;
    engine::TextBlock wide = engine::TextToWide(text);
    utf8_ = engine::WideToText(wide.get(), engine::kUtf8CodePage);
    Wipe(wide.data(), wide.length());
  }
  Utf8Setting(const Utf8Setting&) = delete;
  Utf8Setting& operator=(const Utf8Setting&) = delete;
  ~Utf8Setting() {
    if (utf8_) Wipe(utf8_.get(), std::strlen(utf8_.get()));
  }

  std::string_view text() const { return utf8_ ? std::string_view(utf8_.get()) : std::string_view(); }

 private:
  engine::ProgramText utf8_;
};

// The zero-filled record with the five settings in place; none when the heap
// is exhausted.
ProxyRecord BuildProxyRecord(int type, const char* host, int port, const char* user, const char* password) {
  ProxyRecord record(static_cast<wkeProxy*>(api::HeapAlloc(api::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(wkeProxy))));
  if (!record) return record;
  Utf8Setting hostText(host), userText(user), passwordText(password);
  std::span<unsigned char, kProxyRecordSize> bytes(reinterpret_cast<unsigned char*>(record.get()), kProxyRecordSize);
  WriteProxyRecord(bytes, {type, hostText.text(), port, userText.text(), passwordText.text()});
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

// SetViewProxy against the recording engine: the 208-byte record the engine
// reads during the call, byte for byte, and what happens to the record and the
// converted texts afterwards (freed, and wiped first: they hold the password).
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "recording_support.h"
#include "view/browser_view.h"

namespace {

using view::BrowserView;
using Bytes = std::vector<unsigned char>;

// The handle is only compared as a number here and nothing is read through it. Holding it as
// uint32_t, and casting pointers to that type, needs a 32-bit build.
constexpr uint32_t kView = 0x5A0000;
// The fields end at 4 + 100 + 2 + 50 + 50 = 206 bytes; two more bring the record to a multiple of
// 4.
constexpr size_t kRecordSize = 208;

// The process heap as the operation uses it, and the engine call, in order.
struct Event {
  enum Kind { kAlloc, kFree, kEngineCall } kind;
  // Serves as an identity, null for a failed allocation. The heap may give the same address out
  // again after a free, so one value can stand for two blocks.
  const void* block;
  // For kAlloc only the length counts: it is the requested size, and the zeros in it say nothing
  // about the block.
  Bytes bytes;  // kFree: the block's content as it is freed; kEngineCall: the record as the engine reads it
  uint32_t view = 0;
};
// Appending may move the elements, so pointers taken from EventsOf hold only until the next logged
// event.
std::vector<Event> events;
bool failAllocations = false;

// A failed attempt is logged too, with a null block, so a test can count how often memory was
// asked for.
LPVOID WINAPI TrackingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  void* block = failAllocations ? nullptr : HeapAlloc(heap, flags, bytes);
  // Round brackets make a vector of that many zero bytes; braces would mean a list holding the
  // number itself.
  events.push_back({Event::kAlloc, block, Bytes(bytes)});
  return block;
}

BOOL WINAPI TrackingHeapFree(HANDLE heap, DWORD flags, LPVOID block) {
  auto* bytes = static_cast<const unsigned char*>(block);
  // The content has to be copied before HeapFree, after which the block may not be read. HeapSize
  // gives the full length, so leftovers anywhere in the block are seen.
  events.push_back({Event::kFree, block, Bytes(bytes, bytes + HeapSize(heap, 0, block))});
  return HeapFree(heap, flags, block);
}

// The engine's side: copies the record while the call lasts, as the engine does.
void CopyingSetViewProxy(wkeWebView view, wkeProxy* proxy) {
  // Without WINAPI, unlike the heap functions above: a replacement must keep the calling
  // convention of the row it fills, or the x86 stack is left unbalanced.
  auto* bytes = reinterpret_cast<const unsigned char*>(proxy);
  events.push_back({Event::kEngineCall, proxy, Bytes(bytes, bytes + kRecordSize), reinterpret_cast<uint32_t>(view)});
}

std::vector<const Event*> EventsOf(Event::Kind kind) {
  std::vector<const Event*> found;
  for (const Event& event : events)
    if (event.kind == kind) found.push_back(&event);
  return found;
}

// Where the first event of `kind` on `block` from index `from` on stands in the
// log; -1 when none.
int IndexOf(Event::Kind kind, const void* block, int from = 0) {
  // A negative `from` becomes a huge size_t, so the loop does not run and the answer is -1.
  for (size_t i = from; i < events.size(); ++i)
    if (events[i].kind == kind && events[i].block == block) return static_cast<int>(i);
  return -1;
}

bool Contains(const Bytes& haystack, const void* needle, size_t size) {
  auto* first = static_cast<const unsigned char*>(needle);
  // The size is passed in because UTF-16 text holds zero bytes, at which a string search would
  // stop.
  return std::search(haystack.begin(), haystack.end(), first, first + size) != haystack.end();
}

// `start`, then `count` copies of `piece`, then `end`.
std::string Repeat(const std::string& start, const std::string& piece, int count, const std::string& end = "") {
  std::string out = start;
  for (int i = 0; i < count; ++i) out.append(piece);
  return out.append(end);
}

// The record the engine should read: little-endian type, port low byte first,
// each text at its offset with zero bytes after it.
Bytes Record(int32_t type, const std::string& host, uint16_t port, const std::string& user,
             const std::string& password) {
  // Nothing checks lengths here, so callers pass texts already cut: at most 99 bytes of host and
  // 49 of user or password. A longer one would run into the next field.
  Bytes record(kRecordSize, 0);
  // Shifting the unsigned form keeps negative types well defined: -2 is 0xFFFFFFFE and gives FE FF
  // FF FF.
  for (int i = 0; i < 4; ++i) record[i] = static_cast<unsigned char>(static_cast<uint32_t>(type) >> (8 * i));
  std::copy(host.begin(), host.end(), record.begin() + 4);
  // Port 443 is 0x01BB, so BB stands at 104 and 01 at 105.
  record[104] = port & 0xFF;
  record[105] = port >> 8;
  std::copy(user.begin(), user.end(), record.begin() + 106);
  std::copy(password.begin(), password.end(), record.begin() + 156);
  return record;
}

const std::string kZhong = "中";  // program text: the two GBK bytes D6 D0
// Written as escapes, so the expected bytes do not depend on the character set the compiler uses
// for literals.
const std::string kZhongUtf8 = "\xE4\xB8\xAD";

class ViewProxy : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    // The log and the failure switch outlive each test, and the rows are already replaced when
    // SetUp starts, so both are reset here, after the base class.
    events.clear();
    failAllocations = false;
    withView.SetView(reinterpret_cast<wkeWebView>(kView));
  }

  // Declared before the view, the replacements are built first and destroyed last, so they are in
  // place for the view's whole life.
  RowReplacement engineCall{engine::Row::wkeSetViewProxy, reinterpret_cast<void*>(CopyingSetViewProxy)};
  RowReplacement heapAlloc{engine::Row::HeapAlloc, reinterpret_cast<void*>(TrackingHeapAlloc)};
  RowReplacement heapFree{engine::Row::HeapFree, reinterpret_cast<void*>(TrackingHeapFree)};
  BrowserView withView;
};

struct RecordCase {
  const char* name;
  int type;
  const char* host;  // program text; null for an absent text
  int port;
  const char* user;  // null: omitted from the call, like password
  const char* password;
  Bytes expected;
};

// The cases keep c_str() pointers into these strings, which therefore have to be static to outlive
// the return.
std::vector<RecordCase> RecordCases() {
  // The lengths lie on both sides of the limits: a 100-byte field takes 99 bytes and a zero, a
  // 50-byte field 49 and a zero.
  static const std::string h99(99, 'h'), h100(100, 'h'), h150(150, 'h');
  static const std::string u49(49, 'u'), u50(50, 'u'), p49(49, 'p'), p50(50, 'p');
  static const std::string zhong34 = Repeat("", kZhong, 34);
  // The cut counts bytes of UTF-8: 1 + 32 * 3 = 97, which leaves room for two of the next
  // character's three bytes.
  static const std::string letterZhong40 = Repeat("a", kZhong, 40);
  return {
      {"host of 99 bytes, copied whole", 1, h99.c_str(), 8080, "", "", Record(1, h99, 8080, "", "")},
      {"host of 100 bytes, cut to 99", 1, h100.c_str(), 8080, "", "", Record(1, h99, 8080, "", "")},
      {"host of 150 bytes, cut to 99", 1, h150.c_str(), 8080, "", "", Record(1, h99, 8080, "", "")},
      {"user and password of 49 bytes, copied whole", 4, "proxy", 1080, u49.c_str(), p49.c_str(),
       Record(4, "proxy", 1080, u49, p49)},
      {"user and password of 50 bytes, cut to 49", 4, "proxy", 1080, u50.c_str(), p50.c_str(),
       Record(4, "proxy", 1080, u49, p49)},
      {"34 Chinese characters: 102 bytes cut to 99, 33 whole characters", 1, zhong34.c_str(), 80, "", "",
       Record(1, Repeat("", kZhongUtf8, 33), 80, "", "")},
      {"a letter and 40 Chinese characters: the cut keeps 2 bytes of the 33rd", 1, letterZhong40.c_str(), 80, "", "",
       Record(1, Repeat("a", kZhongUtf8, 32, "\xE4\xB8"), 80, "", "")},
      {"program text reaches the record as UTF-8", 2, "代理.example", 1, "用户", "密码",
       Record(2, "\xE4\xBB\xA3\xE7\x90\x86.example", 1, "\xE7\x94\xA8\xE6\x88\xB7", "\xE5\xAF\x86\xE7\xA0\x81")},
      {"port 443", 1, "p", 443, "", "", Record(1, "p", 0x01BB, "", "")},
      {"port 65536: low 16 bits", 1, "p", 65536, "", "", Record(1, "p", 0, "", "")},
      {"port 70000: low 16 bits", 1, "p", 70000, "", "", Record(1, "p", 4464, "", "")},
      {"port -1: low 16 bits", 1, "p", -1, "", "", Record(1, "p", 65535, "", "")},
      {"user and password omitted", 5, "socks", 9050, nullptr, nullptr, Record(5, "socks", 9050, "", "")},
      {"absent user and password", 5, "socks", 9050, "", nullptr, Record(5, "socks", 9050, "", "")},
      {"empty host with type 1", 1, "", 3128, "", "", Record(1, "", 3128, "", "")},
      {"absent host", 1, nullptr, 3128, "", "", Record(1, "", 3128, "", "")},
      {"type 7 passed on unchecked", 7, "proxy", 80, "", "", Record(7, "proxy", 80, "", "")},
      {"negative type passed on unchecked", -2, "proxy", 80, "", "", Record(-2, "proxy", 80, "", "")},
  };
}

TEST_F(ViewProxy, TheEngineReadsEveryFieldAtItsOffsetCutToItsSize) {
  for (const RecordCase& c : RecordCases()) {
    SCOPED_TRACE(c.name);
    events.clear();
    // A null user selects the short call and the password is then not looked at. That is why the
    // case of absent texts gives an empty user and only a null password.
    if (c.user)
      withView.SetViewProxy(c.type, c.host, c.port, c.user, c.password);
    else
      withView.SetViewProxy(c.type, c.host, c.port);
    std::vector<const Event*> calls = EventsOf(Event::kEngineCall);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->view, kView);
    EXPECT_EQ(calls[0]->bytes, c.expected);
    EXPECT_EQ(EventsOf(Event::kFree).size(), EventsOf(Event::kAlloc).size()) << "every allocation is freed";
  }
}

TEST_F(ViewProxy, TheRecordComesZeroFilledFromTheProcessHeapAndIsFreedRightAfterTheCall) {
  withView.SetViewProxy(1, "proxy", 8080, "user", "password");
  std::vector<const Event*> calls = EventsOf(Event::kEngineCall);
  ASSERT_EQ(calls.size(), 1u);
  const void* record = calls[0]->block;
  // Index 0 means the record was requested before any text was converted.
  int allocated = IndexOf(Event::kAlloc, record);
  ASSERT_EQ(allocated, 0) << "the record is the first allocation";
  EXPECT_EQ(events[allocated].bytes.size(), kRecordSize);
  int called = IndexOf(Event::kEngineCall, record);
  int freed = IndexOf(Event::kFree, record);
  // This also fails when no free is found, since IndexOf then gives -1.
  EXPECT_GT(freed, called);
  EXPECT_EQ(freed, static_cast<int>(events.size()) - 1) << "freed as the call returns, last of all";
}

TEST_F(ViewProxy, NeitherTheRecordNorAConvertedTextIsFreedHoldingThePassword) {
  const char* password = "s3cret中文";
  const char passwordUtf8[] = "s3cret\xE4\xB8\xAD\xE6\x96\x87";
  // The same password as UTF-16, the step between program text and UTF-8. Below, one byte is taken
  // off the narrow size and two off this one to leave out the terminators.
  const wchar_t passwordWide[] = L"s3cret\x4E2D\x6587";
  withView.SetViewProxy(1, "proxy", 8080, "someone", password);

  std::vector<const Event*> calls = EventsOf(Event::kEngineCall);
  ASSERT_EQ(calls.size(), 1u);
  // Without this check the searches below would also pass if the password had never reached the
  // record.
  ASSERT_TRUE(Contains(calls[0]->bytes, passwordUtf8, sizeof passwordUtf8 - 1)) << "the engine got the password";
  std::vector<const Event*> frees = EventsOf(Event::kFree);
  ASSERT_GE(frees.size(), 3u) << "the record and the password's two conversion steps";
  for (const Event* free : frees) {
    EXPECT_FALSE(Contains(free->bytes, passwordUtf8, sizeof passwordUtf8 - 1));
    EXPECT_FALSE(Contains(free->bytes, passwordWide, sizeof passwordWide - 2));
    if (free->block == calls[0]->block) {
      EXPECT_EQ(free->bytes, Bytes(kRecordSize, 0)) << "the record is wiped before it is freed";
    }
  }
}

TEST_F(ViewProxy, EachCallBuildsAndFreesItsOwnRecord) {
  withView.SetViewProxy(1, "first", 1, "a", "b");
  withView.SetViewProxy(4, "second", 2);
  std::vector<const Event*> calls = EventsOf(Event::kEngineCall);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0]->bytes, Record(1, "first", 1, "a", "b"));
  EXPECT_EQ(calls[1]->bytes, Record(4, "second", 2, "", "")) << "nothing of the first call is left in the second";
  // The heap may hand the second record the first one's address.
  int firstCall = static_cast<int>(calls[0] - events.data());
  int secondCall = static_cast<int>(calls[1] - events.data());
  // The search starts at the call, and the first free found from there belongs to this record even
  // if the address is used again later.
  int firstFreed = IndexOf(Event::kFree, calls[0]->block, firstCall);
  EXPECT_GT(firstFreed, firstCall);
  EXPECT_LT(firstFreed, secondCall) << "the first record is freed before the second call";
  EXPECT_GT(IndexOf(Event::kFree, calls[1]->block, secondCall), secondCall);
  EXPECT_EQ(EventsOf(Event::kFree).size(), EventsOf(Event::kAlloc).size());
}

TEST_F(ViewProxy, WithoutAHeapRecordNothingReachesTheEngine) {
  failAllocations = true;
  withView.SetViewProxy(1, "proxy", 8080, "user", "password");
  EXPECT_TRUE(EventsOf(Event::kEngineCall).empty());
  // Failed attempts are logged, so a count of one shows that the operation stopped at the record.
  EXPECT_EQ(EventsOf(Event::kAlloc).size(), 1u) << "no texts are converted for a record that is not there";
  EXPECT_TRUE(EventsOf(Event::kFree).empty());
}

TEST_F(ViewProxy, WithoutAnEngineViewNothingIsBuiltOrCalled) {
  BrowserView empty;
  empty.SetViewProxy(1, "proxy", 8080, "user", "password");
  // The log also holds heap events, so an empty one means that not even a record was requested.
  EXPECT_TRUE(events.empty());
}

}  // namespace

// Pages in the stand-in against the least GDI work that shows them: loading,
// laying out and painting a large page; how the cost grows with the page's
// size (also after a huge page was shown); and one wheel step on a long page.
#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "engine/engine_api.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

volatile int sink;

// Paragraphs of mixed Latin and Chinese text, `bytes` of UTF-8 in all.
std::string TextPage(size_t bytes, std::vector<std::wstring>* paragraphs = nullptr) {
  std::string page = "<!doctype html><body>";
  // Words of many spellings, as a real page has: few of them repeat.
  const char* syllables[] = {"ques", "tion", "an", "swer", "look", "up", "题目", "答案", "查询", "ka", "lo", "mi"};
  uint32_t seed = 12345;
  size_t text = 0;
  while (text < bytes) {
    std::string paragraph;
    for (int word = 0; word < 60; ++word) {
      seed = seed * 1103515245 + 12345;
      paragraph += syllables[(seed >> 8) % 12];
      paragraph += syllables[(seed >> 16) % 12];
      paragraph += std::to_string((seed >> 20) % 100) + " ";
    }
    text += paragraph.size();
    page += "<p>" + paragraph + "</p>\n";
    if (paragraphs) {
      std::wstring wide(paragraph.size(), L'\0');
      wide.resize(::MultiByteToWideChar(CP_UTF8, 0, paragraph.data(), int(paragraph.size()), wide.data(),
                                        int(wide.size())));
      paragraphs->push_back(std::move(wide));
    }
  }
  return page + "</body>";
}

std::string TablePage(int rows, std::vector<std::wstring>* cells) {
  std::string page = "<!doctype html><body><table border=1>";
  for (int row = 0; row < rows; ++row) {
    page += "<tr>";
    for (int column = 0; column < 3; ++column) {
      std::string text = "cell " + std::to_string(row) + "." + std::to_string(column) + " 单元";
      page += "<td>" + text + "</td>";
      if (cells) {
        std::wstring wide(text.size(), L'\0');
        wide.resize(::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), int(wide.size())));
        cells->push_back(std::move(wide));
      }
    }
    page += "</tr>";
  }
  return page + "</table></body>";
}

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  wide.resize(::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), int(wide.size())) - 1);
  return wide;
}

int loadsFinished = 0;

// Loads the page and waits for it, then paints the view once.
void Show(wkeWebView view, const std::wstring& page) {
  const int before = loadsFinished;
  api::wkeLoadHTMLW(view, page.c_str());
  while (loadsFinished == before) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  }
  api::wkeRepaintIfNeeded(view);
}

// The least GDI work for the same screen: the page's text converted once,
// each run of text measured once (its extents give every break), one screen
// of lines drawn into a bitmap of the view's size.
class LeastWork {
 public:
  LeastWork() : dc_(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    old_ = ::SelectObject(dc_, bitmap_);
    font_ = ::CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                          L"WenQuanYi Zen Hei");
    ::SelectObject(dc_, font_);
    ::SetBkMode(dc_, TRANSPARENT);
    // The faces the page's text is drawn in: the default one, and the CJK
    // face its Chinese characters fall back to.
    latinFont_ = ::CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                               L"Times New Roman");
    cjkFont_ = ::CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                             L"WenQuanYi Zen Hei Sharp");
  }
  ~LeastWork() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteObject(font_);
    ::DeleteObject(latinFont_);
    ::DeleteObject(cjkFont_);
    ::DeleteDC(dc_);
  }

  void Show(const std::string& source, const std::vector<std::wstring>& runs) {
    std::wstring converted(source.size() + 1, L'\0');
    sink = ::MultiByteToWideChar(CP_UTF8, 0, source.data(), int(source.size()), converted.data(), int(converted.size()));
    std::vector<int> extents;
    for (const std::wstring& run : runs) {
      extents.resize(run.size() + 1);
      SIZE size;
      int fit = 0;
      ::GetTextExtentExPointW(dc_, run.data(), int(run.size()), INT_MAX, &fit, extents.data(), &size);
      sink = size.cx;
    }
    Screen(runs, 0, kHeight);
  }

  // Draws the lines of the runs that fall in rows [top, bottom) of the screen.
  void Screen(const std::vector<std::wstring>& runs, int top, int bottom) {
    RECT area{0, top, kWidth, bottom};
    ::FillRect(dc_, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    for (int y = top, i = 0; y < bottom && !runs.empty(); y += 20, ++i) {
      const std::wstring& run = runs[size_t(i) % runs.size()];
      ::ExtTextOutW(dc_, 8, y, ETO_CLIPPED, &area, run.data(), UINT(std::min<size_t>(run.size(), 90)), nullptr);
    }
    ::GdiFlush();
  }

  // A wheel step: the bitmap moved up by dy rows, the strip below painted.
  void Scroll(const std::vector<std::wstring>& runs, int dy) {
    std::memmove(bits_, bits_ + size_t(dy) * kWidth, size_t(kHeight - dy) * kWidth * 4);
    Screen(runs, kHeight - dy, kHeight);
  }

  // One piece of a line in one font: the page's Latin face, or the CJK face
  // its Chinese characters come from.
  struct Piece {
    bool cjk;
    int x;
    std::wstring text;
  };
  // The lines of the runs in pieces by font, measured once (as layout does).
  std::vector<std::vector<Piece>> Pieces(const std::vector<std::wstring>& runs) {
    std::vector<std::vector<Piece>> lines;
    for (const std::wstring& run : runs) {
      std::vector<Piece> line;
      int x = 8;
      const std::wstring shown = run.substr(0, 90);
      for (size_t begin = 0; begin < shown.size();) {
        const bool cjk = shown[begin] >= 0x3000;
        size_t end = begin + 1;
        while (end < shown.size() && (shown[end] >= 0x3000) == cjk) ++end;
        Piece piece{cjk, x, shown.substr(begin, end - begin)};
        ::SelectObject(dc_, cjk ? cjkFont_ : latinFont_);
        SIZE size;
        ::GetTextExtentPoint32W(dc_, piece.text.data(), int(piece.text.size()), &size);
        x += size.cx;
        line.push_back(std::move(piece));
        begin = end;
      }
      lines.push_back(std::move(line));
    }
    ::SelectObject(dc_, font_);
    return lines;
  }

  // A wheel step painting the same runs as the page shows: each piece in
  // its own font, the pieces of a font drawn with that font selected once.
  void ScrollInPieces(const std::vector<std::vector<Piece>>& lines, int dy) {
    std::memmove(bits_, bits_ + size_t(dy) * kWidth, size_t(kHeight - dy) * kWidth * 4);
    RECT area{0, kHeight - dy, kWidth, kHeight};
    ::FillRect(dc_, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    for (int y = area.top, i = 0; y < area.bottom && !lines.empty(); y += 20, ++i) {
      const std::vector<Piece>& line = lines[size_t(i) % lines.size()];
      for (bool cjk : {false, true}) {
        ::SelectObject(dc_, cjk ? cjkFont_ : latinFont_);
        for (const Piece& piece : line)
          if (piece.cjk == cjk)
            ::ExtTextOutW(dc_, piece.x, y, ETO_CLIPPED, &area, piece.text.data(), UINT(piece.text.size()), nullptr);
      }
    }
    ::SelectObject(dc_, font_);
    ::GdiFlush();
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  HFONT font_;
  HFONT latinFont_;
  HFONT cjkFont_;
  uint32_t* bits_ = nullptr;
};

}  // namespace

int main() {
  api::wkeInitialize();
  wkeWebView view = api::wkeCreateWebView();
  if (!view) return 1;
  api::wkeResize(view, kWidth, kHeight);
  api::wkeOnLoadingFinish(view, [](wkeWebView, void*, wkeString, int, wkeString) { ++loadsFinished; }, nullptr);
  LeastWork least;

  {
    std::vector<std::wstring> runs;
    std::string source = TextPage(1 << 20, &runs);
    std::wstring page = Wide(source);
    bench::Print("load, layout and paint of 1 MB of text", "one conversion, one measure a run, one screen",
                 bench::Compare(1, [&] { Show(view, page); }, [&] { least.Show(source, runs); }, 5));
  }
  {
    std::vector<std::wstring> cells;
    std::string source = TablePage(2000, &cells);
    std::wstring page = Wide(source);
    bench::Print("load, layout and paint of a 2,000-row table", "one conversion, one measure a cell, one screen",
                 bench::Compare(1, [&] { Show(view, page); }, [&] { least.Show(source, cells); }, 5));
  }

  // Growth: k times the page against k times the cost of the page.
  const std::wstring base = Wide(TextPage(128 << 10));
  auto growth = [&](const char* label) {
    for (int k : {2, 4, 8}) {
      std::wstring larger = Wide(TextPage(size_t(k) * (128 << 10)));
      bench::Ratio ratio = bench::Compare(
          1, [&] { Show(view, larger); },
          [&] {
            for (int i = 0; i < k; ++i) Show(view, base);
          },
          5);
      std::string measured = std::string(label) + ", " + std::to_string(k) + "x the page";
      bench::Print(measured.c_str(), "the page shown that many times", ratio);
    }
  };
  growth("cost growth");
  Show(view, Wide(TextPage(7 << 20)));  // one huge page first
  growth("cost growth after a 7 MB page");

  // One wheel step: on a page of 32 screens and of 256 screens, against
  // moving the bitmap and painting the strip.
  std::vector<std::wstring> runs;
  for (int screens : {32, 256}) {
    runs.clear();
    Show(view, Wide(TextPage(size_t(screens) * 2500, &runs)));
    int scrolled = 0;
    bench::Ratio ratio = bench::Compare(
        20,
        [&] {
          // Down and back: every step moves the page (the wheel step is 3 x 40 px).
          api::wkeFireMouseWheelEvent(view, 50, 50, (scrolled++ % 40) < 20 ? -120 : 120, 0);
          api::wkeRepaintIfNeeded(view);
        },
        [&] { least.Scroll(runs, 120); });
    std::string measured = "one wheel step, a page of " + std::to_string(screens) + " screens";
    bench::Print(measured.c_str(), "moving the bitmap and painting the strip", ratio);
    // The same against a strip painted with the page's own runs of its two
    // faces: GDI draws one font a call, so every run is a call of its own.
    const std::vector<std::vector<LeastWork::Piece>> lines = least.Pieces(runs);
    ratio = bench::Compare(
        20,
        [&] {
          api::wkeFireMouseWheelEvent(view, 50, 50, (scrolled++ % 40) < 20 ? -120 : 120, 0);
          api::wkeRepaintIfNeeded(view);
        },
        [&] { least.ScrollInPieces(lines, 120); });
    bench::Print(measured.c_str(), "the same, the strip's runs in their own fonts", ratio);
  }

  api::wkeDestroyWebView(view);
  api::wkeFinalize();
}

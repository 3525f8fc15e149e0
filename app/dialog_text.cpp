#include "app/dialog_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace app {

namespace {

constexpr std::wstring_view kEllipsis = L"…";
constexpr std::wstring_view kBreaks = L" \t";

// A message box's lines hold this many average characters at most, fewer than
// the narrowest box of the systems it runs on wraps at, so the box keeps them.
constexpr int kMessageLineAverageChars = 40;

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Measures lines of text in one font, as a dialog's text control draws them:
// tabs expanded, an & shown as itself.
class TextMeasure {
 public:
  explicit TextMeasure(HFONT font) : dc_(::CreateCompatibleDC(nullptr)), previous_(::SelectObject(dc_, font)) {}
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;
  ~TextMeasure() {
    ::SelectObject(dc_, previous_);
    ::DeleteDC(dc_);
  }

  TEXTMETRICW Metrics() const {
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc_, &metrics);
    return metrics;
  }

  int Width(std::wstring_view line) const {
    RECT rect{};
    ::DrawTextW(dc_, line.data(), static_cast<int>(line.size()), &rect,
                DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
    return rect.right - rect.left;
  }

  // How many units at the start of `line` fit in maxWidth: never a split
  // surrogate pair, and never none (a character wider than the line still
  // goes on it).
  size_t Fitting(std::wstring_view line, int maxWidth) const {
    if (Width(line) <= maxWidth) return line.size();
    size_t fits = 0, overflows = line.size();
    while (overflows - fits > 1) {
      size_t middle = (fits + overflows) / 2;
      (Width(line.substr(0, middle)) <= maxWidth ? fits : overflows) = middle;
    }
    if (fits > 0 && IsHighSurrogate(line[fits - 1])) --fits;
    if (fits == 0) fits = line.size() > 1 && IsHighSurrogate(line[0]) ? 2 : 1;
    return fits;
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A GDI font made here, deleted with the scope.
class MadeFont {
 public:
  explicit MadeFont(const LOGFONTW& font) : font_(::CreateFontIndirectW(&font)) {}
  MadeFont(const MadeFont&) = delete;
  MadeFont& operator=(const MadeFont&) = delete;
  ~MadeFont() { ::DeleteObject(font_); }
  HFONT get() const { return font_; }

 private:
  HFONT font_;
};

// The text wrapped into lines, as many as fit.
struct Wrapped {
  std::vector<std::wstring_view> lines;
  bool brokeWord = false;  // a word wider than a line was broken
  bool more = false;       // text is left after the last line
};

Wrapped Wrap(const TextMeasure& measure, std::wstring_view text, size_t maxLines, int maxWidth) {
  Wrapped wrapped;
  for (;;) {
    size_t end = text.find_first_of(L"\r\n");
    std::wstring_view line = text.substr(0, end);
    do {
      if (wrapped.lines.size() == maxLines) {
        wrapped.more = true;
        return wrapped;
      }
      size_t fits = measure.Fitting(line, maxWidth), next = fits;
      if (fits < line.size()) {
        size_t space = line.substr(0, fits + 1).find_last_of(kBreaks);
        if (space != std::wstring_view::npos && space > 0) {
          fits = space;
          next = space + 1;
        } else {
          wrapped.brokeWord = true;
        }
      }
      wrapped.lines.push_back(line.substr(0, fits));
      line = line.substr(next);
    } while (!line.empty());
    if (end == std::wstring_view::npos) return wrapped;
    text = text.substr(end + (text.substr(end, 2) == L"\r\n" ? 2 : 1));
  }
}

}  // namespace

std::wstring FitTextToDialog(const std::wstring& text, HFONT font, int maxWidth, int maxLines) {
  TextMeasure measure(font);
  size_t lineLimit = static_cast<size_t>(std::max(maxLines, 1));
  std::wstring_view looked(text.data(), std::min(text.size(), kLongestFittedText));
  if (looked.size() < text.size() && IsHighSurrogate(looked.back())) looked.remove_suffix(1);
  bool cut = looked.size() < text.size();

  Wrapped wrapped = Wrap(measure, looked, lineLimit, maxWidth);
  bool more = cut || wrapped.more;
  if (!more && !wrapped.brokeWord) return text;

  std::wstring shown;
  for (size_t i = 0; i + 1 < wrapped.lines.size(); ++i) {
    shown += wrapped.lines[i];
    shown += L"\r\n";
  }
  std::wstring_view last = wrapped.lines.back();
  if (more) {
    int room = maxWidth - measure.Width(kEllipsis);
    last = last.substr(0, measure.Fitting(last, room));
    if (measure.Width(last) > room) last = {};
  }
  shown += last;
  if (more) shown += kEllipsis;
  return shown;
}

std::wstring FitTextToMessageBox(const std::wstring& text) {
  NONCLIENTMETRICSW system{};
  system.cbSize = sizeof system;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof system, &system, 0);
  MadeFont font(system.lfMessageFont);
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  TEXTMETRICW letters = TextMeasure(font.get()).Metrics();
  int width = std::min(kMessageLineAverageChars * letters.tmAveCharWidth, (work.right - work.left) / 2);
  int lines = (work.bottom - work.top) / 3 / std::max(1L, letters.tmHeight);
  return FitTextToDialog(text, font.get(), width, lines);
}

std::wstring FitTextToControl(const std::wstring& text, HWND control) {
  auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  RECT client{};
  ::GetClientRect(control, &client);
  LONG lineHeight = std::max(1L, TextMeasure(font).Metrics().tmHeight);
  return FitTextToDialog(text, font, client.right, client.bottom / lineHeight);
}

}  // namespace app

// The message box and the input box, opened in this process: a timer that the
// dialog's own modal loop dispatches looks at the open dialog and closes it.
#include "app/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog_text.h"

#include "tests/support/when_open.h"

namespace {

// The buffer starts zeroed, so a failed lookup gives an empty string; a class name longer than 63
// characters would be cut.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// Collects the direct children from the top of the z-order down. ExpectInputBox matches them to
// its expected controls by index, so this order must stay as it is.
std::vector<HWND> ChildrenOf(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

// The window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window) {
  // MapWindowPoints takes the RECT as two POINTs, hence the count of 2: both corners go from
  // screen coordinates to the parent's client area.
  RECT rect;
  ::GetWindowRect(window, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// A control's rectangle from dialog units, its origin and size converted
// apart, as the dialog manager converts them.
RECT DialogUnits(HWND dialog, int x, int y, int width, int height) {
  // MapDialogRect rounds each coordinate, so converting x + width in one go can differ by a pixel.
  // With a base unit 6 pixels wide, x = 7 gives 10.5, rounded to 11, and width 55 gives 82.5,
  // rounded to 83: a right edge of 94. Converting 62 directly gives 93.
  RECT origin = {x, y, 0, 0}, size = {width, height, 0, 0};
  ::MapDialogRect(dialog, &origin);
  ::MapDialogRect(dialog, &size);
  return {origin.left, origin.top, origin.left + size.left, origin.top + size.top};
}

// Non-fatal checks, so one wrong edge does not hide the others.
void ExpectRect(const RECT& actual, const RECT& expected, const char* what) {
  EXPECT_EQ(actual.left, expected.left) << what;
  EXPECT_EQ(actual.top, expected.top) << what;
  EXPECT_EQ(actual.right, expected.right) << what;
  EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// WhenOpen looks dialogs up by these exact captions. If one stopped matching, its timer would keep
// ticking without acting, and the modal call under test would wait for someone to close the
// dialog.
const std::wstring kMessageCaption = L"信息：";
const std::wstring kInputCaption = L"请输入：";

TEST(MessageBoxDialog, IsTaskModalWithoutIconAndAnswersWithItsButton) {
  struct Case {
    app::MessageBoxButtons buttons;
    int press;
    std::vector<int> present, absent;
  } cases[] = {
      {app::MessageBoxButtons::Ok, IDOK, {IDOK}, {IDYES, IDNO, IDCANCEL}},
      {app::MessageBoxButtons::YesNo, IDYES, {IDYES, IDNO}, {IDOK}},
      {app::MessageBoxButtons::YesNo, IDNO, {IDYES, IDNO}, {IDOK}},
  };
  // Another top-level window of this thread: disabled while a task-modal box is open.
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  for (const Case& c : cases) {
    // Set inside the callback to prove that it ran. Capturing locals by reference works because
    // the modal call below keeps this frame alive while the timer is dispatched.
    bool seen = false;
    // Must be set up before ShowMessageBox, which does not return until the box closes. WhenOpen
    // keeps its state in statics, so only one may be alive at a time; this one ends with each pass
    // of the loop.
    WhenOpen opened(kMessageCaption, [&](HWND box) {
      seen = true;
      // With no owner to disable, a disabled `other` shows that the box is modal for the whole
      // thread.
      EXPECT_EQ(::GetWindow(box, GW_OWNER), nullptr);
      EXPECT_FALSE(::IsWindowEnabled(other));
      // 0xFFFF is the id under which a message box keeps its text control.
      EXPECT_EQ(TextOf(::GetDlgItem(box, 0xFFFF)), L"第一行，你好");
      for (HWND child : ChildrenOf(box)) {
        // The class has to be checked as well, since the low style bits mean different things per
        // class: SS_ICON is 3, and so is BS_AUTOCHECKBOX on a button.
        bool icon = (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && ClassOf(child) == L"Static";
        if (icon) {
          // An icon control may exist as long as it shows nothing: it is hidden or holds no icon.
          EXPECT_TRUE(!::IsWindowVisible(child) || ::SendMessageW(child, STM_GETICON, 0, 0) == 0);
        }
      }
      for (int id : c.present) EXPECT_NE(::GetDlgItem(box, id), nullptr) << id;
      for (int id : c.absent) EXPECT_EQ(::GetDlgItem(box, id), nullptr) << id;
      ::PostMessageW(box, WM_COMMAND, c.press, reinterpret_cast<LPARAM>(::GetDlgItem(box, c.press)));
    });
    // The callback posts the button's command instead of sending it, so the box handles it only
    // after the callback has returned.
    EXPECT_EQ(app::ShowMessageBox("第一行，你好", c.buttons), c.press);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(::IsWindowEnabled(other));
  }
  ::DestroyWindow(other);
}

// The part of a window's rectangle that lies outside the work area, in pixels.
int OutsideWorkArea(HWND window) {
  // Each side is clamped at 0 before adding, so room on one side cannot cancel an overhang on the
  // other. In a work area from 0 to 1024, a window from -10 to 1030 counts 10 + 6 = 16.
  RECT r, work;
  ::GetWindowRect(window, &r);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return std::max(0L, work.left - r.left) + std::max(0L, work.top - r.top) + std::max(0L, r.right - work.right) +
         std::max(0L, r.bottom - work.bottom);
}

// A text of `count` copies of `piece`.
std::string Repeat(const std::string& piece, size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

TEST(MessageBoxDialog, AMegabyteMessageShowsItsBeginningInABoxThatFitsTheScreen) {
  struct Case {
    const char* name;
    std::string message;  // program text, a megabyte or more
    // The start of the text as shown, where a line feed from the program has become a carriage
    // return and line feed.
    std::wstring begins;
  } cases[] = {
      {"one word", Repeat("W", 1 << 20), L"WWWW"},
      {"words", Repeat("ab ", 1 << 19), L"ab ab"},
      {"lines", Repeat("行\n", 1 << 19), L"行\r\n行"},
      {"Chinese", Repeat("长", 1 << 19), L"长长"},
      {"tabs", Repeat("\t", 1 << 20), L"\t\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring shown;
    WhenOpen opened(kMessageCaption, [&](HWND box) {
      EXPECT_EQ(OutsideWorkArea(box), 0);
      // Checked apart from the box, because a child's rectangle can reach past its parent's edge.
      EXPECT_EQ(OutsideWorkArea(::GetDlgItem(box, IDOK)), 0);
      shown = TextOf(::GetDlgItem(box, 0xFFFF));
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(app::ShowMessageBox(c.message.c_str(), app::MessageBoxButtons::Ok), IDOK);
    EXPECT_EQ(shown.substr(0, c.begins.size()), c.begins);
    // Fatal, because calling back() on an empty string is undefined.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), L'…');
  }
}

// One control of the input box; the position and size are in dialog units, not pixels.
struct Expected {
  const wchar_t* windowClass;
  int x, y, width, height;
  const wchar_t* text;
};

// Checks the open input box against its layout, in order of its controls.
void ExpectInputBox(HWND dialog, int width, int height, const std::vector<Expected>& controls) {
  EXPECT_EQ(TextOf(dialog), kInputCaption);
  RECT client;
  ::GetClientRect(dialog, &client);
  ExpectRect(client, DialogUnits(dialog, 0, 0, width, height), "client area");

  RECT frame, work;
  ::GetWindowRect(dialog, &frame);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Halving integers drops half a pixel, hence the tolerance of 1. A 375-pixel frame in a work
  // area from 0 to 1024 may span 324 to 699, whose middle comes out as 511 against 512.
  EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 1) << "centred";
  EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 1) << "centred";

  // GetObjectW reports the face name the font was created with, not a face the system substitutes
  // for it.
  LOGFONTW font = {};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_STREQ(font.lfFaceName, L"宋体");

  std::vector<HWND> children = ChildrenOf(dialog);
  // Guards the indexing below. A fatal failure leaves only this helper, so the calling lambda
  // still goes on to post the message that closes the dialog.
  ASSERT_EQ(children.size(), controls.size());
  for (size_t i = 0; i < controls.size(); ++i) {
    const Expected& e = controls[i];
    EXPECT_EQ(ClassOf(children[i]), e.windowClass) << i;
    ExpectRect(RectInParent(children[i]), DialogUnits(dialog, e.x, e.y, e.width, e.height), "control");
    EXPECT_EQ(TextOf(children[i]), e.text) << i;
  }
}

TEST(InputBox, FullLayoutWithThePromptAndTheInitialTextSelected) {
  WhenOpen opened(kInputCaption, [](HWND dialog) {
    // The numbers fit together: 7 + 238 + 7 = 252 across, the buttons leave 63 on either side (134
    // + 55 = 189, 252 - 189 = 63), and 66 + 19 + 7 = 92 down.
    ExpectInputBox(dialog, 252, 92,
                   {{L"Static", 7, 7, 238, 35, L""},
                    {L"Static", 12, 11, 229, 27, L"请输入你的名字"},
                    {L"Edit", 7, 45, 238, 12, L"默认值"},
                    {L"Button", 63, 66, 55, 19, L"确认输入(&O)"},
                    {L"Button", 134, 66, 55, 19, L"取消(&C)"}});
    HWND frame = ::GetWindow(dialog, GW_CHILD);
    EXPECT_NE(::GetWindowLongW(frame, GWL_STYLE) & SS_SUNKEN, 0);
    // The page's message is shown as it is: an & in it marks no mnemonic.
    HWND label = ::GetWindow(frame, GW_HWNDNEXT);
    EXPECT_NE(::GetWindowLongW(label, GWL_STYLE) & SS_NOPREFIX, 0);
    HWND edit = ::FindWindowExW(dialog, nullptr, L"Edit", nullptr);
    // Without this style the edit would refuse typing beyond its visible width.
    EXPECT_NE(::GetWindowLongW(edit, GWL_STYLE) & ES_AUTOHSCROLL, 0);
    EXPECT_EQ(::GetFocus(), edit);
    // Starts with values that would fail the checks, so a message that wrote nothing is noticed.
    // The default text has three characters, so a full selection runs from 0 to 3.
    DWORD start = 1, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    // The default button is OK, so Enter confirms.
    EXPECT_EQ(::SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  engine::ProgramText entered;
  EXPECT_FALSE(app::ShowInputBox(nullptr, "请输入你的名字", "默认值", entered));
}

TEST(InputBox, EmptyPromptGivesTheCompactLayout) {
  WhenOpen opened(kInputCaption, [](HWND dialog) {
    // Without a prompt both static controls are gone and the edit moves to the top: 7 + 200 + 7 =
    // 214 across, 30 + 19 + 7 = 56 down.
    ExpectInputBox(dialog, 214, 56,
                   {{L"Edit", 7, 7, 200, 12, L""},
                    {L"Button", 82, 30, 55, 19, L"确认输入(&O)"},
                    {L"Button", 151, 30, 55, 19, L"取消(&C)"}});
    EXPECT_EQ(::GetFocus(), ::FindWindowExW(dialog, nullptr, L"Edit", nullptr));
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  engine::ProgramText entered;
  EXPECT_FALSE(app::ShowInputBox(nullptr, "", "", entered));
}

TEST(InputBox, OkTakesTheEditsTextOtherEndsLeaveTheCallersText) {
  enum class End { TypeThenOk, ClearThenOk, CancelButton, EscKey, CloseBox };
  struct Case {
    End end;
    bool result;
    const char* text;  // what the caller's text holds afterwards
  } cases[] = {
      {End::TypeThenOk, true, "答x"},  // typing replaces the selected default
      {End::ClearThenOk, true, ""},
      {End::CancelButton, false, "untouched"},
      {End::EscKey, false, "untouched"},
      {End::CloseBox, false, "untouched"},
  };
  for (const Case& c : cases) {
    WhenOpen opened(kInputCaption, [&](HWND dialog) {
      HWND edit = ::FindWindowExW(dialog, nullptr, L"Edit", nullptr);
      switch (c.end) {
        // Posted messages are handled in the order they were posted, so both characters are in the
        // edit before the click on OK reads it.
        case End::TypeThenOk:
          ::PostMessageW(edit, WM_CHAR, L'答', 1);
          ::PostMessageW(edit, WM_CHAR, L'x', 1);
          ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
          break;
        case End::ClearThenOk:
          ::SetWindowTextW(edit, L"");
          ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
          break;
        case End::CancelButton: ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); break;
        // Posted to the edit, which has the focus, as a real key press would be; the dialog's
        // modal loop turns it into a cancel.
        case End::EscKey: ::PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1); break;
        case End::CloseBox: ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      }
    });
    // Filled beforehand, so the cases that return false can show that the text was not touched.
    engine::ProgramText entered = engine::Utf8ToText("untouched");
    EXPECT_EQ(app::ShowInputBox(nullptr, "问题", "默认", entered), c.result) << static_cast<int>(c.end);
    EXPECT_STREQ(entered.c_str(), c.text) << static_cast<int>(c.end);
  }
}

TEST(InputBox, AMegabytePromptIsCutToItsLabelAndAMegabyteDefaultStaysWhole) {
  // The prompt is 2 × 262,144 = 524,288 characters and the default 3 × 350,000 = 1,050,000. The
  // first must be cut to under 1000, the second must come back whole.
  std::string prompt = Repeat("问题", 1 << 18), initial = Repeat("默认值", 350000);
  std::wstring label;
  size_t editLength = 0;
  WhenOpen opened(kInputCaption, [&](HWND dialog) {
    EXPECT_EQ(OutsideWorkArea(dialog), 0);
    HWND frame = ::GetWindow(dialog, GW_CHILD);
    label = TextOf(::GetWindow(frame, GW_HWNDNEXT));
    editLength = ::GetWindowTextLengthW(::FindWindowExW(dialog, nullptr, L"Edit", nullptr));
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  engine::ProgramText entered;
  EXPECT_TRUE(app::ShowInputBox(nullptr, prompt.c_str(), initial.c_str(), entered));
  EXPECT_EQ(label.substr(0, 4), L"问题问题");
  ASSERT_FALSE(label.empty());
  EXPECT_EQ(label.back(), L'…');
  EXPECT_LT(label.size(), 1000u);
  EXPECT_EQ(editLength, 3u * 350000);
  EXPECT_EQ(std::string(entered.c_str()), initial) << "OK takes the whole default";
}

// A text fitted to 200 pixels and 4 lines of the default GUI font, then
// checked line by line as a dialog draws it.
class FittedText : public ::testing::Test {
 protected:
  static constexpr int kWidth = 200, kLines = 4;
  static std::wstring Fit(const std::wstring& text) {
    return app::FitTextToDialog(text, static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), kWidth, kLines);
  }
  // Splits at "\r\n" only; a lone "\n" stays inside its line. "a\r\nb" gives "a", then "b" from
  // position 3, and an empty text gives one empty line. For the last line `end` is npos, and
  // substr stops at the end of the text.
  static std::vector<std::wstring> Lines(const std::wstring& shown) {
    std::vector<std::wstring> lines;
    for (size_t start = 0;;) {
      size_t end = shown.find(L"\r\n", start);
      lines.push_back(shown.substr(start, end - start));
      if (end == std::wstring::npos) return lines;
      start = end + 2;
    }
  }
  static int Width(const std::wstring& line) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    // DT_CALCRECT only measures, growing this empty rectangle from 0, so its right edge is the
    // width.
    RECT rect{};
    ::DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &rect,
                DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    return rect.right;
  }
};

TEST_F(FittedText, ATextThatFitsIsLeftAsItIs) {
  // Mixed line ends come back unconverted when nothing needs cutting: "1\n2\r3\r\n4" makes exactly
  // the four lines allowed.
  for (const wchar_t* text :
       {L"", L"你好", L"a & b\tc", L"one\ntwo\r\nthree", L"1\n2\r3\r\n4", L"short words that wrap in the box"})
    EXPECT_EQ(Fit(text), text);
}

TEST_F(FittedText, ALongerTextIsWrappedAndCutToTheBoxEndingInAnEllipsis) {
  // The zero-width U+200B case takes up no room on its line, so it is its length alone that gets
  // it cut.
  struct Case {
    const char* name;
    std::wstring text;
    bool cut;           // part of it is left out
  } cases[] = {
      {"one long word", std::wstring(50, L'W'), false},
      {"a longer word", std::wstring(5000, L'W'), true},
      {"a line more than fits", L"1\n2\n3\n4\n5", true},
      {"many lines", std::wstring(1000, L'\n'), true},
      {"many words", [] {
         std::wstring words;
         for (int i = 0; i < 1000; ++i) words += L"word ";
         return words;
       }(), true},
      {"tabs, drawn expanded", std::wstring(100, L'\t'), true},
      {"surrogate pairs", [] {
         std::wstring pairs;
         for (int i = 0; i < 1000; ++i) pairs += L"\U0001F600";
         return pairs;
       }(), true},
      {"beyond what is looked at, on one line", std::wstring(app::kLongestFittedText + 1, L'\u200B'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring shown = Fit(c.text);
    std::vector<std::wstring> lines = Lines(shown);
    EXPECT_LE(lines.size(), size_t{kLines});
    for (const std::wstring& line : lines) {
      EXPECT_LE(Width(line), kWidth);
      // U+1F600 is stored as D83D DE00; a break inside the pair would leave a line starting with
      // DE00.
      bool startsWithLowSurrogate = !line.empty() && line[0] >= 0xDC00 && line[0] <= 0xDFFF;
      EXPECT_FALSE(startsWithLowSurrogate) << "a split surrogate pair";
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back() == L'…', c.cut);
    if (!c.cut) {
      // Wrapping may add line breaks but must not lose a character: the pieces of the 50 W's join
      // up to the same 50.
      std::wstring joined;
      for (const std::wstring& line : lines) joined += line;
      EXPECT_EQ(joined, c.text) << "nothing left out";
    }
  }
  EXPECT_EQ(Fit(L"1\n2\n3\n4\n5"), L"1\r\n2\r\n3\r\n4…") << "the lines that fit, the last with the ellipsis";
}

}  // namespace

#include "app/dialogs.h"

#include <span>
#include <string>
#include <vector>

#include "app/dialog_text.h"
#include "engine/text_for_windows.h"

namespace app {

namespace {

using engine::ProgramTextToWindowsText;

constexpr char kMessageBoxCaption[] = "信息：";
constexpr char kInputBoxCaption[] = "请输入：";
constexpr char kInputBoxFont[] = "宋体";
constexpr WORD kInputBoxFontPoints = 9;
constexpr char kOkText[] = "确认输入(&O)";
constexpr char kCancelText[] = "取消(&C)";

// Predefined window classes by their atoms, as dialog templates name them.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

constexpr WORD kFrameId = 100;
constexpr WORD kPromptId = 101;
constexpr WORD kEditId = 102;

// One control of the input box, in dialog units.
struct DialogControl {
  WORD windowClass;
  DWORD style;
  short x, y, width, height;
  WORD id;
  const char* text;  // program text; the prompt and the edit get theirs when the dialog opens
};

// The prompt is the page's message as it is, so an & in it marks no mnemonic.
constexpr DWORD kPromptStyle = SS_LEFT | SS_NOPREFIX;
constexpr DWORD kEditStyle = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kOkStyle = BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kCancelStyle = BS_PUSHBUTTON | WS_TABSTOP;

constexpr DialogControl kFullLayout[] = {
    {kStaticClass, SS_SUNKEN, 7, 7, 238, 35, kFrameId, ""},
    {kStaticClass, kPromptStyle, 12, 11, 229, 27, kPromptId, ""},
    {kEditClass, kEditStyle, 7, 45, 238, 12, kEditId, ""},
    {kButtonClass, kOkStyle, 63, 66, 55, 19, IDOK, kOkText},
    {kButtonClass, kCancelStyle, 134, 66, 55, 19, IDCANCEL, kCancelText},
};

constexpr DialogControl kCompactLayout[] = {
    {kEditClass, kEditStyle, 7, 7, 200, 12, kEditId, ""},
    {kButtonClass, kOkStyle, 82, 30, 55, 19, IDOK, kOkText},
    {kButtonClass, kCancelStyle, 151, 30, 55, 19, IDCANCEL, kCancelText},
};

struct DialogLayout {
  short width, height;
  std::span<const DialogControl> controls;
};

constexpr DialogLayout kFull{252, 92, kFullLayout};
constexpr DialogLayout kCompact{214, 56, kCompactLayout};

// An in-memory dialog template (DLGTEMPLATE with its items), built word by word.
class DialogTemplate {
 public:
  void Word(WORD value) { words_.push_back(value); }
  void Dword(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  // Copies the UTF-16 units and ends them with a zero word; an empty text is that zero word alone,
  // which the template format reads as "no text".
  void Text(const std::wstring& text) {
    words_.insert(words_.end(), text.begin(), text.end());
    Word(0);
  }
  // Each item must start on a DWORD boundary. Counted from the template's start, 37 words would
  // end in the middle of one, so a zero word makes them 38.
  void AlignToDword() {
    if (words_.size() % 2 != 0) Word(0);
  }
  // The pointer is into the vector, so it holds only while this object lives and nothing more is
  // appended.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  std::vector<WORD> words_;
};

DialogTemplate BuildInputBox(const DialogLayout& layout) {
  DialogTemplate dialog;
  dialog.Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT);
  dialog.Dword(0);
  dialog.Word(static_cast<WORD>(layout.controls.size()));
  dialog.Word(0);
  dialog.Word(0);
  dialog.Word(layout.width);
  dialog.Word(layout.height);
  dialog.Word(0);  // no menu
  dialog.Word(0);  // the standard dialog class
  dialog.Text(ProgramTextToWindowsText(kInputBoxCaption));
  dialog.Word(kInputBoxFontPoints);
  dialog.Text(ProgramTextToWindowsText(kInputBoxFont));

  for (const DialogControl& control : layout.controls) {
    dialog.AlignToDword();
    dialog.Dword(control.style | WS_CHILD | WS_VISIBLE);
    dialog.Dword(0);
    dialog.Word(control.x);
    dialog.Word(control.y);
    dialog.Word(control.width);
    dialog.Word(control.height);
    dialog.Word(control.id);
    dialog.Word(0xFFFF);
    dialog.Word(control.windowClass);
    dialog.Text(ProgramTextToWindowsText(control.text));
    dialog.Word(0);  // no creation data
  }
  return dialog;
}

// What the input box shows, and what it hands back (set only when OK ended it).
struct InputBoxState {
  const std::wstring& prompt;
  const std::wstring& initial;
  engine::ProgramText text;
  bool accepted = false;
};

INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const auto& state = *reinterpret_cast<InputBoxState*>(lParam);
      if (HWND label = ::GetDlgItem(dialog, kPromptId))
        ::SetWindowTextW(label, FitTextToControl(state.prompt, label).c_str());
      HWND edit = ::GetDlgItem(dialog, kEditId);
      ::SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);  // as long as the page's text, and longer
      ::SetWindowTextW(edit, state.initial.c_str());
      ::SetFocus(edit);
      ::SendMessageW(edit, EM_SETSEL, 0, -1);
      ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        HWND edit = ::GetDlgItem(dialog, kEditId);
        std::wstring text(::GetWindowTextLengthW(edit) + 1, L'\0');
        ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
        auto* state = reinterpret_cast<InputBoxState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        state->text = engine::WidePtrToText(text.c_str());
        state->accepted = true;
        ::EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {  // Cancel, Esc and the close box
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

BOOL CALLBACK EndDialogWindow(HWND window, LPARAM) {
  wchar_t className[8] = {};
  ::GetClassNameW(window, className, 8);
  if (wcscmp(className, L"#32770") != 0) return TRUE;
  for (int button : {IDCANCEL, IDNO, IDOK}) {
    if (HWND control = ::GetDlgItem(window, button)) {
      ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(control));
      break;
    }
  }
  return TRUE;
}

}  // namespace

void EndOpenDialogs() { ::EnumThreadWindows(::GetCurrentThreadId(), EndDialogWindow, 0); }

int ShowMessageBox(const char* text, MessageBoxButtons buttons) {
  UINT type = MB_TASKMODAL | (buttons == MessageBoxButtons::YesNo ? MB_YESNO : MB_OK);
  return ::MessageBoxW(nullptr, FitTextToMessageBox(ProgramTextToWindowsText(text ? text : "")).c_str(),
                       ProgramTextToWindowsText(kMessageBoxCaption).c_str(), type);
}

bool ShowInputBox(HWND owner, const char* prompt, const char* initialText, engine::ProgramText& entered) {
  std::wstring promptText = ProgramTextToWindowsText(prompt ? prompt : "");
  std::wstring initial = ProgramTextToWindowsText(initialText ? initialText : "");
  DialogTemplate dialog = BuildInputBox(promptText.empty() ? kCompact : kFull);
  InputBoxState state{promptText, initial, {}, false};
  ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(), owner, InputBoxProc,
                            reinterpret_cast<LPARAM>(&state));
  if (!state.accepted) return false;
  entered = std::move(state.text);
  return true;
}

}  // namespace app

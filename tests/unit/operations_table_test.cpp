// BrowserView's table of virtual operations: its 139 operations in their fixed
// order, from the object's own hooks through the view operations to the
// event-handler setters.
#include "view/browser_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// The slot of a virtual operation in the table. A pointer to a virtual member
// function holds one more than the operation's byte offset in the table.
template <typename Member>
int Slot(Member member) {
  // Mirrors the two words that the Itanium C++ ABI uses for a pointer to a member function. Slot
  // needs no object and calls no operation: it reads the number from the member pointer's own
  // bits, which follow from the order in which the class declares its virtual functions. Its
  // argument type is deduced, so an operation that gained an overload of the same name would stop
  // the list below from compiling.
  struct {
    // Odd for a virtual function, whose byte offset is a multiple of the pointer size. For a
    // non-virtual one it is the function's address, with the low bit 0 under this ABI, so that bit
    // tells the two apart.
    uintptr_t pointer;
    // The amount added to the object's address before a call. BrowserView has no base class, so
    // Slot has no use for it; the field makes raw cover the whole member pointer.
    ptrdiff_t adjustment;
  } raw;
  // Stops the build where member pointers have another size, such as a single word, because the
  // copy would then read past the member or leave part of it out.
  static_assert(sizeof raw == sizeof member);
  // C++ has no conversion from a member pointer to an integer, and reading it through a cast to
  // this struct would break the aliasing rules, so the bytes are copied.
  std::memcpy(&raw, &member, sizeof raw);
  // With 4-byte pointers HandleMessage, the third virtual function, is at offset 8, so the word is
  // 9 and the slot is (9 - 1) / 4 = 2; with 8-byte pointers the word is 17 and (17 - 1) / 8 is 2
  // again. An operation that is no longer virtual gives -1, which matches no index, so its address
  // is not mistaken for an offset.
  return raw.pointer & 1 ? static_cast<int>((raw.pointer - 1) / sizeof(void*)) : -1;
}

// A row's place in kOperations is the slot the operation should have, while slot is the one it got
// from the class declaration; the test compares the two. The name only labels a failure.
struct Operation {
  const char* name;
  int slot;
};

// Rows stand in the class's declaration order, because the index of a row is its expected slot:
// ReleaseHook 0, Copy 1, and so on to NetGetFavicon at 138. The virtual destructor has no row,
// since C++ does not allow taking its address; it is declared after NetGetFavicon, and moving it
// up would push every operation behind it to a higher slot. The setters declared through
// PAGE_EVENTS take their slots from the order of that list, so reordering it moves them too.
const Operation kOperations[] = {
    // the object, its window and its frame
    {"ReleaseHook", Slot(&view::BrowserView::ReleaseHook)},
    {"Copy", Slot(&view::BrowserView::Copy)},
    {"HandleMessage", Slot(&view::BrowserView::HandleMessage)},
    {"ApplyMaxBounds", Slot(&view::BrowserView::ApplyMaxBounds)},
    {"HitTest", Slot(&view::BrowserView::HitTest)},
    {"ReleaseHandlers", Slot(&view::BrowserView::ReleaseHandlers)},
    {"Create", Slot(&view::BrowserView::Create)},
    {"SetView", Slot(&view::BrowserView::SetView)},
    {"Destroy", Slot(&view::BrowserView::Destroy)},
    {"GetHostWindow", Slot(&view::BrowserView::GetHostWindow)},
    {"SetMaxRect", Slot(&view::BrowserView::SetMaxRect)},
    {"SetResizable", Slot(&view::BrowserView::SetResizable)},
    // the view operations
    {"GetWebView", Slot(&view::BrowserView::GetWebView)},
    {"GetSource", Slot(&view::BrowserView::GetSource)},
    {"SetDebugConfig", Slot(&view::BrowserView::SetDebugConfig)},
    {"SetDebugConfigUtf8", Slot(&view::BrowserView::SetDebugConfigUtf8)},
    {"SetNavigationToNewWindowEnable", Slot(&view::BrowserView::SetNavigationToNewWindowEnable)},
    {"SetMouseEnabled", Slot(&view::BrowserView::SetMouseEnabled)},
    {"SetTouchEnabled", Slot(&view::BrowserView::SetTouchEnabled)},
    {"SetNpapiPluginsEnabled", Slot(&view::BrowserView::SetNpapiPluginsEnabled)},
    {"SetHeadlessEnabled", Slot(&view::BrowserView::SetHeadlessEnabled)},
    {"SetDragEnable", Slot(&view::BrowserView::SetDragEnable)},
    {"SetDragDropEnable", Slot(&view::BrowserView::SetDragDropEnable)},
    {"SetMemoryCacheEnable", Slot(&view::BrowserView::SetMemoryCacheEnable)},
    {"SetViewProxy", Slot(&view::BrowserView::SetViewProxy)},
    {"GetName", Slot(&view::BrowserView::GetName)},
    {"SetName", Slot(&view::BrowserView::SetName)},
    {"Sleep", Slot(&view::BrowserView::Sleep)},
    {"Wake", Slot(&view::BrowserView::Wake)},
    {"IsAwake", Slot(&view::BrowserView::IsAwake)},
    {"SetUserAgent", Slot(&view::BrowserView::SetUserAgent)},
    {"SetUserAgentW", Slot(&view::BrowserView::SetUserAgentW)},
    {"GetUserAgent", Slot(&view::BrowserView::GetUserAgent)},
    {"LoadW", Slot(&view::BrowserView::LoadW)},
    {"Load", Slot(&view::BrowserView::Load)},
    {"LoadURLW", Slot(&view::BrowserView::LoadURLW)},
    {"LoadURL", Slot(&view::BrowserView::LoadURL)},
    {"LoadHTMLW", Slot(&view::BrowserView::LoadHTMLW)},
    {"LoadHTML", Slot(&view::BrowserView::LoadHTML)},
    {"LoadHtmlWithBaseUrl", Slot(&view::BrowserView::LoadHtmlWithBaseUrl)},
    {"LoadHtmlWithBaseUrlUtf8", Slot(&view::BrowserView::LoadHtmlWithBaseUrlUtf8)},
    {"LoadFileW", Slot(&view::BrowserView::LoadFileW)},
    {"LoadFile", Slot(&view::BrowserView::LoadFile)},
    {"PostURLW", Slot(&view::BrowserView::PostURLW)},
    {"PostURL", Slot(&view::BrowserView::PostURL)},
    {"GetURLUtf8", Slot(&view::BrowserView::GetURLUtf8)},
    {"GetURL", Slot(&view::BrowserView::GetURL)},
    {"IsLoading", Slot(&view::BrowserView::IsLoading)},
    {"IsLoadingSucceeded", Slot(&view::BrowserView::IsLoadingSucceeded)},
    {"IsLoadingFailed", Slot(&view::BrowserView::IsLoadingFailed)},
    {"IsLoadingCompleted", Slot(&view::BrowserView::IsLoadingCompleted)},
    {"IsDocumentReady", Slot(&view::BrowserView::IsDocumentReady)},
    {"StopLoading", Slot(&view::BrowserView::StopLoading)},
    {"Reload", Slot(&view::BrowserView::Reload)},
    {"GetTitle", Slot(&view::BrowserView::GetTitle)},
    {"GetTitleW", Slot(&view::BrowserView::GetTitleW)},
    {"GetWidth", Slot(&view::BrowserView::GetWidth)},
    {"GetHeight", Slot(&view::BrowserView::GetHeight)},
    {"GetContentWidth", Slot(&view::BrowserView::GetContentWidth)},
    {"GetContentHeight", Slot(&view::BrowserView::GetContentHeight)},
    {"CanGoBack", Slot(&view::BrowserView::CanGoBack)},
    {"GoBack", Slot(&view::BrowserView::GoBack)},
    {"CanGoForward", Slot(&view::BrowserView::CanGoForward)},
    {"GoForward", Slot(&view::BrowserView::GoForward)},
    {"EditorSelectAll", Slot(&view::BrowserView::EditorSelectAll)},
    {"EditorUnSelect", Slot(&view::BrowserView::EditorUnSelect)},
    {"EditorCopy", Slot(&view::BrowserView::EditorCopy)},
    {"EditorCut", Slot(&view::BrowserView::EditorCut)},
    {"EditorPaste", Slot(&view::BrowserView::EditorPaste)},
    {"EditorDelete", Slot(&view::BrowserView::EditorDelete)},
    {"EditorUndo", Slot(&view::BrowserView::EditorUndo)},
    {"EditorRedo", Slot(&view::BrowserView::EditorRedo)},
    {"GetCookie", Slot(&view::BrowserView::GetCookie)},
    {"GetCookieW", Slot(&view::BrowserView::GetCookieW)},
    {"SetCookie", Slot(&view::BrowserView::SetCookie)},
    {"SetCookieEnabled", Slot(&view::BrowserView::SetCookieEnabled)},
    {"IsCookieEnabled", Slot(&view::BrowserView::IsCookieEnabled)},
    {"SetCookieJarPathW", Slot(&view::BrowserView::SetCookieJarPathW)},
    {"SetCookieJarPath", Slot(&view::BrowserView::SetCookieJarPath)},
    {"SetCookieJarFullPathW", Slot(&view::BrowserView::SetCookieJarFullPathW)},
    {"SetCookieJarFullPath", Slot(&view::BrowserView::SetCookieJarFullPath)},
    {"SetLocalStorageFullPathW", Slot(&view::BrowserView::SetLocalStorageFullPathW)},
    {"SetLocalStorageFullPath", Slot(&view::BrowserView::SetLocalStorageFullPath)},
    {"SetMediaVolume", Slot(&view::BrowserView::SetMediaVolume)},
    {"GetMediaVolume", Slot(&view::BrowserView::GetMediaVolume)},
    {"SetViewFocus", Slot(&view::BrowserView::SetViewFocus)},
    {"KillViewFocus", Slot(&view::BrowserView::KillViewFocus)},
    {"RunJSW", Slot(&view::BrowserView::RunJSW)},
    {"RunJS", Slot(&view::BrowserView::RunJS)},
    {"RunJSUtf8", Slot(&view::BrowserView::RunJSUtf8)},
    {"RunJsByFrameUtf8", Slot(&view::BrowserView::RunJsByFrameUtf8)},
    {"RunJsByFrame", Slot(&view::BrowserView::RunJsByFrame)},
    {"WebFrameGetMainWorldScriptContext", Slot(&view::BrowserView::WebFrameGetMainWorldScriptContext)},
    {"GlobalExec", Slot(&view::BrowserView::GlobalExec)},
    {"SetZoomFactor", Slot(&view::BrowserView::SetZoomFactor)},
    {"GetZoomFactor", Slot(&view::BrowserView::GetZoomFactor)},
    {"SetEditable", Slot(&view::BrowserView::SetEditable)},
    {"GetCursorInfoType", Slot(&view::BrowserView::GetCursorInfoType)},
    {"SetUserKeyValue", Slot(&view::BrowserView::SetUserKeyValue)},
    {"GetUserKeyValue", Slot(&view::BrowserView::GetUserKeyValue)},
    {"SetDragFiles", Slot(&view::BrowserView::SetDragFiles)},
    {"WebFrameGetMainFrame", Slot(&view::BrowserView::WebFrameGetMainFrame)},
    {"SetCspCheckEnable", Slot(&view::BrowserView::SetCspCheckEnable)},
    {"SetViewNetInterface", Slot(&view::BrowserView::SetViewNetInterface)},
    {"IsMainFrame", Slot(&view::BrowserView::IsMainFrame)},
    {"IsWebRemoteFrame", Slot(&view::BrowserView::IsWebRemoteFrame)},
    {"CapturePage", Slot(&view::BrowserView::CapturePage)},
    {"GC", Slot(&view::BrowserView::GC)},
    {"SetDeviceParameter", Slot(&view::BrowserView::SetDeviceParameter)},
    {"AddPluginDirectory", Slot(&view::BrowserView::AddPluginDirectory)},
    {"AddPluginDirectoryW", Slot(&view::BrowserView::AddPluginDirectoryW)},
    {"GetGlobalExecByFrame", Slot(&view::BrowserView::GetGlobalExecByFrame)},
    {"InsertCSSByFrame", Slot(&view::BrowserView::InsertCSSByFrame)},
    {"SetResourceGc", Slot(&view::BrowserView::SetResourceGc)},
    {"GetFrameUrl", Slot(&view::BrowserView::GetFrameUrl)},
    {"IsProcessingUserGesture", Slot(&view::BrowserView::IsProcessingUserGesture)},
    // the event-handler setters
    {"SetOnTitleChange", Slot(&view::BrowserView::SetOnTitleChange)},
    {"SetOnUrlChange", Slot(&view::BrowserView::SetOnUrlChange)},
    {"SetOnUrlChange2", Slot(&view::BrowserView::SetOnUrlChange2)},
    {"SetOnAlertBox", Slot(&view::BrowserView::SetOnAlertBox)},
    {"SetOnConfirmBox", Slot(&view::BrowserView::SetOnConfirmBox)},
    {"SetOnPromptBox", Slot(&view::BrowserView::SetOnPromptBox)},
    {"SetOnNavigation", Slot(&view::BrowserView::SetOnNavigation)},
    {"SetOnCreateView", Slot(&view::BrowserView::SetOnCreateView)},
    {"SetOnDocumentReady", Slot(&view::BrowserView::SetOnDocumentReady)},
    {"SetOnDocumentReady2", Slot(&view::BrowserView::SetOnDocumentReady2)},
    {"SetOnLoadingFinish", Slot(&view::BrowserView::SetOnLoadingFinish)},
    {"SetOnDownload", Slot(&view::BrowserView::SetOnDownload)},
    {"SetOnConsole", Slot(&view::BrowserView::SetOnConsole)},
    {"SetOnLoadUrlBegin", Slot(&view::BrowserView::SetOnLoadUrlBegin)},
    {"SetOnLoadUrlEnd", Slot(&view::BrowserView::SetOnLoadUrlEnd)},
    {"SetOnDidCreateScriptContext", Slot(&view::BrowserView::SetOnDidCreateScriptContext)},
    {"SetOnWillReleaseScriptContext", Slot(&view::BrowserView::SetOnWillReleaseScriptContext)},
    {"SetOnResponse", Slot(&view::BrowserView::SetOnResponse)},
    {"SetOnMouseOverUrlChanged", Slot(&view::BrowserView::SetOnMouseOverUrlChanged)},
    {"SetOnWillMediaLoad", Slot(&view::BrowserView::SetOnWillMediaLoad)},
    {"ShowDevtoolsWide", Slot(&view::BrowserView::ShowDevtoolsWide)},
    {"ShowDevtools", Slot(&view::BrowserView::ShowDevtools)},
    {"NetGetFavicon", Slot(&view::BrowserView::NetGetFavicon)},
};

// Two operations with the same signature, such as EditorUndo and EditorRedo, can change places in
// the class without a compile error, yet code built against the old order would then call the
// wrong one. A virtual function inserted right after Copy would give HandleMessage slot 3 against
// index 2 and shift all rows behind it, so in a long run of failures the first one marks the spot.
TEST(OperationsTable, HoldsTheOperationsInTheirFixedOrder) {
  // Counts the rows of the list, not the virtual functions of the class, so adding an operation
  // means adding its row and raising this number. A wrong count ends the test before the slots are
  // compared.
  ASSERT_EQ(std::size(kOperations), 139u);
  // EXPECT carries on after a mismatch, so one run names all displaced operations. The index is
  // cast to int because slot can be -1, which an unsigned comparison would turn into a huge
  // number.
  for (size_t i = 0; i < std::size(kOperations); ++i)
    EXPECT_EQ(kOperations[i].slot, static_cast<int>(i)) << kOperations[i].name;
}

}  // namespace

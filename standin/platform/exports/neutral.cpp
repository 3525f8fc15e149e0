// Engine functions the stand-in does not do anything for yet: each answers
// with its neutral value (nothing, false, 0, null). Functions move out of this
// file as the stand-in learns them.
#include "platform/exports/exports.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

void wkeSetDebugConfig(wkeWebView view, const char* debugString, const char* param) {}
void wkeSetTouchEnabled(wkeWebView view, bool enable) {}
void wkeSetNpapiPluginsEnabled(wkeWebView view, bool enable) {}
void wkeSetHeadlessEnabled(wkeWebView view, bool enable) {}
void wkeSetDragEnable(wkeWebView view, bool enable) {}
void wkeSetDragDropEnable(wkeWebView view, bool enable) {}
void wkeSetMemoryCacheEnable(wkeWebView view, bool enable) {}
void wkeSetDragFiles(wkeWebView view, const POINT* clientPos, const POINT* screenPos, wkeString* files, int filesCount) {}
void wkeSetCspCheckEnable(wkeWebView view, bool enable) {}
void wkeSetViewNetInterface(wkeWebView view, const char* netInterface) {}
void wkeGC(wkeWebView view, long intervalSec) {}
void wkeAddPluginDirectory(wkeWebView view, const wchar_t* path) {}
void wkeSetResourceGc(wkeWebView view, long intervalSec) {}
void wkeShowDevtools(wkeWebView view, const wchar_t* path, wkeOnShowDevtoolsCallback callback, void* param) {}
int wkeNetGetFavicon(wkeWebView view, wkeOnNetGetFaviconCallback callback, void* param) { return 0; }

// View settings the page itself reads: zoom factor, media volume, device
// parameters (for the page's scripts), and style sheets inserted by the
// program; the frame exports of the one main frame.
#include <algorithm>

#include "core/dom.h"
#include "platform/view.h"

using namespace standin;

void wkeSetZoomFactor(wkeWebView view, float factor) {
  if (view && factor > 0) view->zoomFactor = factor;
}

float wkeGetZoomFactor(wkeWebView view) { return view ? view->zoomFactor : 0.0f; }

void wkeSetMediaVolume(wkeWebView view, float volume) {
  if (view) view->mediaVolume = std::clamp(volume, 0.0f, 1.0f);
}

float wkeGetMediaVolume(wkeWebView view) { return view ? view->mediaVolume : 0.0f; }

void wkeSetDeviceParameter(wkeWebView view, const char* device, const char* paramStr, int paramInt, float paramFloat) {
  if (view && device) view->deviceParameters[device] = {paramStr ? paramStr : "", paramInt, paramFloat};
}

const utf8* wkeGetFrameUrl(wkeWebView view, wkeWebFrameHandle frame) {
  if (!view || frame != &view->page) return nullptr;
  view->urlOut = view->page.url().Serialize();
  return view->urlOut.c_str();
}

// Adds the style sheet to the document's head; it applies from the next paint.
void wkeInsertCSSByFrame(wkeWebView view, wkeWebFrameHandle frame, const utf8* cssText) {
  if (!view || frame != &view->page || !cssText) return;
  Node* head = FindFirstElement(*view->page.document(), "head");
  if (!head) return;
  Node* style = head->AppendChild(MakeElement("style"));
  style->AppendChild(MakeText(cssText));
  view->page.Restyle();
  view->surface.InvalidateAll();
  SchedulePaint(view);
}

// The event object handlers get: what happened (type, target, the mouse and
// the keys, what else its kind of event tells), where its dispatch is
// (phase, current target) and what handlers asked of it (no default action,
// no further propagation). Made by the engine for the events it raises, and
// by scripts (document.createEvent, new Event) for the ones they dispatch.
#pragma once

#include <span>
#include <string>

#include "platform/dom_event.h"
#include "platform/script/host_objects.h"

namespace standin {

class EventObject : public TableObject<EventObject> {
 public:
  EventObject(ScriptContext* context, std::string type, bool bubbles, bool cancelable);
  static std::span<const TableEntry<EventObject>> Table();
  // The event behind a script value, or null.
  static EventObject* From(IDispatch* object);

  // Raised by the engine (isTrusted), with what the view gave; related is
  // the wrapper of its related element. SetFields: the same fields from a
  // script's constructor (not trusted).
  void SetInfo(const DomEvent& info, IDispatch* related);
  void SetFields(const DomEvent& info, IDispatch* related);
  // document.createEvent's events wait for initEvent before a dispatch.
  void MarkUninitialized() { initialized_ = false; }
  // initEvent and its kin: a new type and flags before a dispatch.
  void Init(std::string type, bool bubbles, bool cancelable);

  enum Phase { kNone = 0, kCapturing = 1, kAtTarget = 2, kBubbling = 3 };

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool initialized() const { return initialized_; }
  bool dispatching() const { return dispatching_; }
  bool prevented() const { return prevented_; }
  bool stopped() const { return stopped_; }
  bool stoppedImmediately() const { return stoppedImmediately_; }
  bool trusted() const { return trusted_; }
  void PreventDefault() {
    if (cancelable_) prevented_ = true;
  }

  // The dispatch's own state.
  void BeginDispatch(IDispatch* target);
  void SetCurrent(IDispatch* current, Phase phase);
  void EndDispatch();

  // What other kinds of event carry: CustomEvent's detail, popstate's
  // state, hashchange's URLs, storage's change.
  Variant detail;
  Variant state;
  std::string oldUrl, newUrl;
  Variant storageKey, storageOldValue, storageNewValue, storageArea;
  std::string storageUrl;
  Variant data, source;  // message: what was posted, and the window it came from
  std::string origin;
  Variant clipboardData;  // copy, cut, paste

 private:
  std::string type_;
  bool bubbles_;
  bool cancelable_;
  bool initialized_ = true;
  bool dispatching_ = false;
  bool prevented_ = false;
  bool stopped_ = false;
  bool stoppedImmediately_ = false;
  bool trusted_ = false;
  Phase phase_ = kNone;
  DomEvent info_;
  Com<IDispatch> target_;
  Com<IDispatch> current_;
  Com<IDispatch> related_;
  double timeStamp_;
};

// dispatchEvent(event) of a script at target: its result, or the DOM's error
// for what is not an initialized event on no other way.
HRESULT DispatchFromScript(ScriptContext& context, EventTarget* target, const Args& args, Variant& result,
                           EXCEPINFO* exception);

}  // namespace standin

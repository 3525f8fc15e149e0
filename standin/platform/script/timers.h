// The timers of one document's scripts: setTimeout, setInterval and
// requestAnimationFrame. They run from the engine's message-only window in
// due order (timers due at the same time in the order they were set), never
// inside a running script (a timer due while one runs, in any view, waits
// for it to end), and go with their document. A timer due at once runs from
// the next message rather than a tick of the system's timer (10 ms or more),
// unless it is nested more than five deep in timers: those wait at least
// 4 ms, as in browsers, so a timer that sets itself again leaves room for
// input and painting.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include <windows.h>

#include "platform/script/script_values.h"

namespace standin {

class ScriptContext;

class Timers {
 public:
  explicit Timers(ScriptContext& context) : context_(context) {}
  ~Timers() { Clear(); }
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  // A timer for a function (called with args) or a code text; its id (> 0).
  int Add(const VARIANT& callback, std::vector<Variant> args, int delayMs, bool repeat);
  // requestAnimationFrame: the callback gets the frame's time.
  int AddFrame(const VARIANT& callback);
  void Remove(int id);
  // Every timer goes (the document is closing).
  void Clear();

  // Milliseconds since the document's scripts began (performance.now()).
  double Now() const;

 private:
  struct Timer {
    double due;
    uint64_t order;
    int interval;
    bool repeat;
    bool frame;
    Variant callback;
    std::vector<Variant> args;
    int nesting = 0;  // how deep in timers it was set (an interval: its rounds)
  };
  using Key = std::tuple<double, uint64_t, int>;  // due, order, id

  void Schedule(int id, Timer timer);
  void Arm();
  void Fire();
  void RunOne(Timer& timer);

  ScriptContext& context_;
  std::map<int, Timer> timers_;
  std::set<Key> queue_;
  int nextId_ = 1;
  uint64_t nextOrder_ = 0;
  UINT_PTR engineTimer_ = 0;
  bool posted_ = false;       // a round is posted to run at the next message
  unsigned generation_ = 0;   // bumped by Clear: a posted round finds it stale
  int runningNesting_ = 0;    // the nesting of the timer running now (0: none)
  double armedFor_ = 0;
  int64_t start_ = 0;  // ticks of the first use
};

}  // namespace standin

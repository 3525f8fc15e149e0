// Timers of a document's scripts, on one engine timer for the earliest due.
#include "platform/script/timers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

constexpr double kFrameMs = 16;   // requestAnimationFrame: about 60 frames a second
constexpr unsigned kRetryMs = 10;  // a script runs: timers look again this much later
constexpr int kNestingClamp = 5;   // timers nested deeper than this wait at least
constexpr int kNestedMinimumMs = 4;

int ClampedDelay(int delayMs, int nesting) {
  return nesting > kNestingClamp ? std::max(delayMs, kNestedMinimumMs) : delayMs;
}

int64_t Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double TickMilliseconds(int64_t ticks) {
  static const double frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return static_cast<double>(value.QuadPart);
  }();
  return static_cast<double>(ticks) * 1000.0 / frequency;
}

}  // namespace

double Timers::Now() const {
  if (start_ == 0) const_cast<Timers*>(this)->start_ = Ticks();
  return TickMilliseconds(Ticks() - start_);
}

int Timers::Add(const VARIANT& callback, std::vector<Variant> args, int delayMs, bool repeat) {
  delayMs = std::max(delayMs, 0);
  const int nesting = runningNesting_ + 1;
  int id = nextId_++;
  Schedule(id, Timer{Now() + ClampedDelay(delayMs, nesting), nextOrder_++, delayMs, repeat, false, Variant(callback),
                     std::move(args), nesting});
  return id;
}

int Timers::AddFrame(const VARIANT& callback) {
  int id = nextId_++;
  // The next frame: the next multiple of the frame time.
  double now = Now();
  double due = (static_cast<int64_t>(now / kFrameMs) + 1) * kFrameMs;
  Schedule(id, Timer{due, nextOrder_++, 0, false, true, Variant(callback), {}});
  return id;
}

void Timers::Schedule(int id, Timer timer) {
  queue_.insert({timer.due, timer.order, id});
  timers_[id] = std::move(timer);
  Arm();
}

void Timers::Remove(int id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  queue_.erase({found->second.due, found->second.order, id});
  timers_.erase(found);
}

void Timers::Clear() {
  timers_.clear();
  queue_.clear();
  if (engineTimer_) StopTimer(engineTimer_);
  engineTimer_ = 0;
  posted_ = false;
  ++generation_;
}

// One engine timer (or one posted round) for the earliest timer due.
void Timers::Arm() {
  if (queue_.empty() || posted_) return;  // a posted round comes first, and arms again
  double due = std::get<0>(*queue_.begin());
  if (engineTimer_ && armedFor_ <= due) return;
  if (engineTimer_) StopTimer(engineTimer_);
  engineTimer_ = 0;
  double wait = std::max(0.0, due - Now());
  armedFor_ = due;
  if (wait < 1) {
    posted_ = true;
    PostTask([keep = Com<ScriptContext>(&context_), generation = generation_, this] {
      if (generation != generation_) return;
      posted_ = false;
      Fire();
    });
    return;
  }
  engineTimer_ = StartTimer(static_cast<unsigned>(std::ceil(wait)), [this] {
    engineTimer_ = 0;
    Fire();
  });
}

// Runs the timers due now, in order; those set while they run wait for the
// next round, so a timer that sets itself again never keeps the UI thread.
void Timers::Fire() {
  if (ScriptContext::AnyRunning()) {
    engineTimer_ = StartTimer(kRetryMs, [this] {
      engineTimer_ = 0;
      Fire();
    });
    armedFor_ = Now() + kRetryMs;
    return;
  }
  Com<ScriptContext> keep(&context_);
  const double now = Now();
  const uint64_t setBefore = nextOrder_;
  std::vector<Key> due;
  for (const Key& key : queue_) {
    if (std::get<0>(key) > now) break;
    if (std::get<1>(key) < setBefore) due.push_back(key);
  }
  for (const Key& key : due) {
    if (!context_.host()) return;
    int id = std::get<2>(key);
    auto found = timers_.find(id);
    if (found == timers_.end() || queue_.erase(key) == 0) continue;  // cleared meanwhile
    Timer timer = std::move(found->second);
    if (timer.repeat) {
      // An interval keeps its id: the next round is set before this one runs,
      // so clearInterval from inside it takes.
      const int nesting = timer.nesting + 1;
      found->second = Timer{now + std::max(ClampedDelay(timer.interval, nesting), 1), nextOrder_++, timer.interval,
                            true, false, timer.callback, timer.args, nesting};
      queue_.insert({found->second.due, found->second.order, id});
    } else {
      timers_.erase(found);
    }
    RunOne(timer);
  }
  if (context_.host()) Arm();
}

void Timers::RunOne(Timer& timer) {
  const int outer = std::exchange(runningNesting_, timer.frame ? 0 : timer.nesting);
  if (IDispatch* function = VariantObject(timer.callback.v)) {
    if (timer.frame) {
      const Variant time = NumberVariant(Now());
      context_.Call(function, context_.window(), std::span(&time, 1), nullptr);
    } else {
      context_.Call(function, context_.window(), timer.args, nullptr);
    }
  } else {
    context_.Run(Wide(VariantText(timer.callback.v)), CodeKind::Program);
  }
  runningNesting_ = outer;
}

}  // namespace standin

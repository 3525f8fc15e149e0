// The slow-script watchdog on its own, with a counter for its interrupt: a
// run over its limit is interrupted once, a run well inside it never, time
// paused does not count, and each run counts afresh. The cases run side by
// side, each with a watchdog of its own. Limits of milliseconds are used
// only where a case waits for the interrupt (for seconds at most); a case
// that expects none has a limit of seconds.
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/script/watchdog.h"

namespace integration {
namespace {

using namespace std::chrono_literals;
using standin::Watchdog;

// The interrupt's calls, and a wait for them.
class Interrupts {
 public:
  explicit Interrupts(bool succeed) : succeed_(succeed) {}
  Watchdog::Interrupt Callable() {
    return [this] {
      {
        std::lock_guard lock(mutex_);
        ++count_;
      }
      called_.notify_all();
      return succeed_;
    };
  }
  // Whether the interrupt has been called count times within a few seconds.
  bool WaitFor(int count) {
    std::unique_lock lock(mutex_);
    return called_.wait_for(lock, 10s, [&] { return count_ >= count; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  const bool succeed_;
  std::mutex mutex_;
  std::condition_variable called_;
  int count_ = 0;
};

struct Outcome {
  int interrupts;
  std::vector<bool> disarmed;  // what each Disarm said
};

struct Case {
  const char* name;
  std::chrono::milliseconds limit;
  bool interruptSucceeds;
  std::function<void(Watchdog&, Interrupts&, std::vector<bool>&)> run;
  Outcome expected;
};

TEST(Watchdog, InterruptsARunOnceItHasRunItsLimitOfItsOwnTime) {
  const Case cases[] = {
      {"a run over the limit is interrupted once", 50ms, true,
       [](Watchdog& dog, Interrupts& calls, std::vector<bool>& disarmed) {
         dog.Arm(calls.Callable());
         calls.WaitFor(1);
         std::this_thread::sleep_for(300ms);  // long enough for a second one to show
         disarmed.push_back(dog.Disarm());
       },
       {1, {true}}},
      {"an interrupt that fails is not tried again, and the run was not interrupted", 50ms, false,
       [](Watchdog& dog, Interrupts& calls, std::vector<bool>& disarmed) {
         dog.Arm(calls.Callable());
         calls.WaitFor(1);
         std::this_thread::sleep_for(300ms);
         disarmed.push_back(dog.Disarm());
       },
       {1, {false}}},
      {"a run that ends well inside its limit is never interrupted", 5000ms, true,
       [](Watchdog& dog, Interrupts& calls, std::vector<bool>& disarmed) {
         dog.Arm(calls.Callable());
         std::this_thread::sleep_for(50ms);
         disarmed.push_back(dog.Disarm());
       },
       {0, {false}}},
      {"time paused for longer than the limit does not count", 1000ms, true,
       [](Watchdog& dog, Interrupts& calls, std::vector<bool>& disarmed) {
         dog.Arm(calls.Callable());
         dog.Pause();
         std::this_thread::sleep_for(1500ms);
         dog.Resume();
         disarmed.push_back(dog.Disarm());
       },
       {0, {false}}},
      {"pauses nest: the count goes on with the last resume", 1000ms, true,
       [](Watchdog& dog, Interrupts& calls, std::vector<bool>& disarmed) {
         dog.Arm(calls.Callable());
         dog.Pause();
         dog.Pause();
         dog.Resume();
         std::this_thread::sleep_for(1500ms);
         dog.Resume();
         disarmed.push_back(dog.Disarm());
       },
       {0, {false}}},
      {"a run after one that ran most of the limit counts afresh", 1000ms, true,
       [](Watchdog& dog, Interrupts& calls, std::vector<bool>& disarmed) {
         dog.Arm(calls.Callable());
         std::this_thread::sleep_for(600ms);
         disarmed.push_back(dog.Disarm());
         dog.Arm(calls.Callable());
         std::this_thread::sleep_for(600ms);
         disarmed.push_back(dog.Disarm());
       },
       {0, {false, false}}},
      {"a run after an interrupted one is watched again", 50ms, true,
       [](Watchdog& dog, Interrupts& calls, std::vector<bool>& disarmed) {
         dog.Arm(calls.Callable());
         calls.WaitFor(1);
         disarmed.push_back(dog.Disarm());
         dog.Arm(calls.Callable());
         calls.WaitFor(2);
         disarmed.push_back(dog.Disarm());
       },
       {2, {true, true}}},
      {"a watchdog ended while armed stops at once, without an interrupt", 5000ms, true,
       [](Watchdog& dog, Interrupts& calls, std::vector<bool>&) { dog.Arm(calls.Callable()); },
       {0, {}}},
  };
  std::vector<std::future<Outcome>> outcomes;
  for (const Case& c : cases)
    outcomes.push_back(std::async(std::launch::async, [&c] {
      Interrupts calls(c.interruptSucceeds);
      Outcome outcome;
      {
        Watchdog dog(c.limit);
        c.run(dog, calls, outcome.disarmed);
      }
      outcome.interrupts = calls.count();
      return outcome;
    }));
  for (size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Outcome outcome = outcomes[i].get();
    EXPECT_EQ(outcome.interrupts, cases[i].expected.interrupts);
    EXPECT_EQ(outcome.disarmed, cases[i].expected.disarmed);
  }
}

}  // namespace
}  // namespace integration

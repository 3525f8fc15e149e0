// The slow-script watchdog: one background thread that interrupts a script
// once it has run longer than a limit of its own time, as browsers stop a
// runaway script. The time the script spends waiting on the program (a
// dialog, a function the program gave it) does not count.
//
// A run is armed with the interrupt to call (it says whether the script was
// interrupted); the interrupt is called at most once per run, from the
// watchdog's thread, and is let go of on the thread that disarms.
#pragma once

// The clocks and durations come with <condition_variable>: <chrono> itself
// has a literal the tests' narrow code page cannot hold.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace standin {

class Watchdog {
 public:
  using Interrupt = std::function<bool()>;

  explicit Watchdog(std::chrono::milliseconds limit);
  // Ends the thread (joined).
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // A run starts: its count starts from nothing.
  void Arm(Interrupt interrupt);
  // The run ended: whether it was interrupted.
  bool Disarm();
  // The run waits on the program, and goes on; pauses nest.
  void Pause();
  void Resume();
  bool paused() const;
  // The run armed now was interrupted.
  bool interrupted() const;

 private:
  using Clock = std::chrono::steady_clock;
  void Watch();

  const Clock::duration limit_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Interrupt interrupt_;     // while armed
  Clock::duration used_{};  // the run's time before its last pause
  Clock::time_point since_;  // when the run last went on
  int pauses_ = 0;
  bool fired_ = false;        // the interrupt was called in this run
  bool interrupted_ = false;  // and the script was interrupted
  bool idle_ = false;  // the thread waits for no deadline
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace standin

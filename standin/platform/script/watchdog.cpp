#include "platform/script/watchdog.h"

#include <utility>

namespace standin {

Watchdog::Watchdog(std::chrono::milliseconds limit) : limit_(limit), thread_([this] { Watch(); }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

// The thread is woken only when it waits for no deadline: a deadline it waits
// for comes before the run's own (or is it), and it waits on from there.
void Watchdog::Arm(Interrupt interrupt) {
  Interrupt previous;
  bool wake;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(interrupt_, std::move(interrupt));
    used_ = {};
    since_ = Clock::now();
    pauses_ = 0;
    fired_ = interrupted_ = false;
    wake = idle_;
  }
  if (wake) changed_.notify_one();
}

bool Watchdog::Disarm() {
  Interrupt previous;  // let go of here, outside the lock
  std::lock_guard lock(mutex_);
  previous = std::exchange(interrupt_, nullptr);
  return std::exchange(interrupted_, false);
}

void Watchdog::Pause() {
  std::lock_guard lock(mutex_);
  if (pauses_++ == 0) used_ += Clock::now() - since_;
}

void Watchdog::Resume() {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    if (pauses_ == 0 || --pauses_ > 0) return;
    since_ = Clock::now();
    wake = idle_;
  }
  if (wake) changed_.notify_one();
}

bool Watchdog::paused() const {
  std::lock_guard lock(mutex_);
  return pauses_ > 0;
}

bool Watchdog::interrupted() const {
  std::lock_guard lock(mutex_);
  return interrupted_;
}

void Watchdog::Watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!interrupt_ || fired_ || pauses_ > 0) {
      idle_ = true;
      changed_.wait(lock);
      idle_ = false;
      continue;
    }
    const Clock::time_point deadline = since_ + (limit_ - used_);
    if (Clock::now() < deadline) {
      changed_.wait_until(lock, deadline);
      continue;
    }
    fired_ = true;
    interrupted_ = interrupt_();
  }
}

}  // namespace standin

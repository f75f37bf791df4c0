#pragma once
// Numbered jobs done by a few threads at once, their results taken in the
// order of their numbers: the threads run ahead of the taker by a bounded
// number of jobs, so the results waiting to be taken stay few however many
// jobs there are.

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace calloscn {

template <typename Result>
class OrderedWork {
 public:
  // The job gets its number and a flag that is set when the work is given
  // up (its result will not be taken); a long job may look at it and end
  // early. Jobs 0 ... count - 1 run on up to `threads` threads, none more
  // than `ahead` numbers beyond the last result taken. When no thread can
  // be started, take() does each job itself.
  using Job = std::function<Result(std::size_t number, const std::atomic<bool>& givenUp)>;

  OrderedWork(int threads, std::size_t count, std::size_t ahead, Job job)
      : job_(std::move(job)), count_(count), ahead_(ahead < 1 ? 1 : ahead), slots_(ahead_) {
    // The threads start with every signal blocked, so that a signal sent
    // to the process is taken by the thread that made the work, as it
    // would be without threads: its handlers and clean-ups run there.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    for (int t = 0; t < threads; ++t) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (...) {
        break;  // as many as the system gave
      }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  // Gives up what is not taken yet and waits for the threads to end.
  ~OrderedWork() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      givenUp_ = true;
    }
    moreRoom_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The result of job `number`, waiting for it; numbers are taken as 0, 1,
  // 2, ... An exception of the job is thrown here.
  Result take(std::size_t number) {
    if (threads_.empty()) return job_(number, givenUp_);
    Slot& slot = slots_[number % ahead_];
    std::unique_lock<std::mutex> lock(mutex_);
    resultReady_.wait(lock, [&] { return slot.result.has_value() || slot.failure; });
    const std::exception_ptr failure = slot.failure;
    std::optional<Result> result = std::move(slot.result);
    slot.result.reset();
    slot.failure = nullptr;
    ++taken_;
    lock.unlock();
    moreRoom_.notify_one();  // room for one more job
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
  }

  // The threads that were started.
  int threads() const { return static_cast<int>(threads_.size()); }

 private:
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr failure;
  };

  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      moreRoom_.wait(lock, [&] { return givenUp_ || next_ >= count_ || next_ < taken_ + ahead_; });
      if (givenUp_ || next_ >= count_) return;
      const std::size_t number = next_++;
      lock.unlock();
      std::optional<Result> result;
      std::exception_ptr failure;
      try {
        result.emplace(job_(number, givenUp_));
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      Slot& slot = slots_[number % ahead_];
      slot.result = std::move(result);
      slot.failure = failure;
      resultReady_.notify_one();  // only the taker waits for results
    }
  }

  const Job job_;
  const std::size_t count_;
  const std::size_t ahead_;
  std::mutex mutex_;
  std::condition_variable moreRoom_;     // a result was taken, or the work was given up
  std::condition_variable resultReady_;  // a job is done
  std::vector<Slot> slots_;              // job n's result waits in slot n % ahead
  std::size_t next_ = 0;                 // the next job to begin
  std::size_t taken_ = 0;                // results taken so far
  std::atomic<bool> givenUp_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace calloscn

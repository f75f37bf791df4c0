#include "analysis/ordered_work.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace calloscn {
namespace {

// What the jobs and the test tell each other: a counter of jobs begun and
// a number up to which jobs may go on, both under one lock.
struct Board {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t begun = 0;
  std::size_t released = 0;  // jobs below this number may end
  std::vector<std::size_t> ended;  // job numbers in the order they ended

  void begin() {
    std::lock_guard<std::mutex> lock(mutex);
    ++begun;
    changed.notify_all();
  }
  void waitForRelease(std::size_t number) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return number < released; });
  }
  void end(std::size_t number) {
    std::lock_guard<std::mutex> lock(mutex);
    ended.push_back(number);
    changed.notify_all();
  }
  void release(std::size_t below) {
    std::lock_guard<std::mutex> lock(mutex);
    released = below;
    changed.notify_all();
  }
  void waitUntilBegun(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return begun >= count; });
  }
  void waitUntilEnded(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return ended.size() >= count; });
  }
  std::size_t begunNow() {
    std::lock_guard<std::mutex> lock(mutex);
    return begun;
  }
};

TEST(OrderedWorkTest, ResultsComeInOrderWhenLaterJobsEndFirst) {
  // Job 2 ends first, then job 1, then job 0: each waits for the one
  // after it.
  Board board;
  OrderedWork<std::string> work(3, 3, 3, [&](std::size_t number, const std::atomic<bool>&) {
    board.begin();
    if (number < 2) {
      std::unique_lock<std::mutex> lock(board.mutex);
      board.changed.wait(lock, [&] { return board.ended.size() == 2 - number; });
    }
    board.end(number);
    return "job " + std::to_string(number);
  });
  ASSERT_EQ(work.threads(), 3);
  EXPECT_EQ(work.take(0), "job 0");
  EXPECT_EQ(work.take(1), "job 1");
  EXPECT_EQ(work.take(2), "job 2");
  EXPECT_EQ(board.ended, (std::vector<std::size_t>{2, 1, 0}));
}

TEST(OrderedWorkTest, ManyJobsThroughFewSlots) {
  for (const int threads : {0, 1, 4}) {
    SCOPED_TRACE(threads);
    OrderedWork<int> work(threads, 50, 3, [](std::size_t number, const std::atomic<bool>&) {
      return static_cast<int>(number * number);
    });
    EXPECT_EQ(work.threads(), threads);
    for (std::size_t n = 0; n < 50; ++n) EXPECT_EQ(work.take(n), static_cast<int>(n * n)) << n;
  }
}

TEST(OrderedWorkTest, JobsBeginAtMostAheadBeyondTheLastTaken) {
  // Six threads could begin every job at once; only `ahead` may be begun
  // beyond the results taken. Every job waits until the test lets it end.
  constexpr std::size_t kJobs = 8;
  constexpr std::size_t kAhead = 3;
  Board board;
  std::atomic<std::size_t> takenByTest = 0;
  std::atomic<std::size_t> tooFarAhead = 0;  // jobs begun beyond the bound
  OrderedWork<std::size_t> work(6, kJobs, kAhead, [&](std::size_t number, const std::atomic<bool>&) {
    if (number >= takenByTest.load() + kAhead) ++tooFarAhead;
    board.begin();
    board.waitForRelease(number);
    board.end(number);
    return number + 100;
  });
  ASSERT_EQ(work.threads(), 6);
  for (std::size_t n = 0; n < kJobs; ++n) {
    // With n results taken, jobs n ... n + ahead - 1 are begun, and no more.
    board.waitUntilBegun(std::min(kJobs, n + kAhead));
    EXPECT_EQ(board.begunNow(), std::min(kJobs, n + kAhead)) << "after " << n << " taken";
    takenByTest = n + 1;
    board.release(n + 1);
    EXPECT_EQ(work.take(n), n + 100);
  }
  EXPECT_EQ(tooFarAhead.load(), 0u);
}

TEST(OrderedWorkTest, TakeThrowsTheJobsException) {
  for (const int threads : {0, 2}) {
    SCOPED_TRACE(threads);
    OrderedWork<int> work(threads, 6, 2, [](std::size_t number, const std::atomic<bool>&) {
      if (number == 3) throw std::runtime_error("job 3 failed");
      return static_cast<int>(number) + 10;
    });
    EXPECT_EQ(work.take(0), 10);
    EXPECT_EQ(work.take(1), 11);
    EXPECT_EQ(work.take(2), 12);
    try {
      work.take(3);
      ADD_FAILURE() << "take(3) returned";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "job 3 failed");
    }
    // The rest is given up when the work ends untaken.
  }
}

TEST(OrderedWorkTest, GivingUpEndsTheWorkWithResultsUntaken) {
  // Jobs 0 and 1 end at once; the others run until the work is given up.
  // Three threads, four ahead: after two results taken, jobs 2, 3 and 4
  // hold every thread.
  Board board;
  std::atomic<int> sawGivenUp = 0;
  {
    OrderedWork<int> work(3, 1000, 4, [&](std::size_t number, const std::atomic<bool>& givenUp) {
      board.begin();
      if (number >= 2) {
        while (!givenUp.load()) std::this_thread::yield();
        ++sawGivenUp;
      }
      return 0;
    });
    ASSERT_EQ(work.threads(), 3);
    work.take(0);
    work.take(1);
    board.waitUntilBegun(5);
  }
  EXPECT_EQ(board.begunNow(), 5u);
  EXPECT_EQ(sawGivenUp.load(), 3);
}

TEST(OrderedWorkTest, GivingUpWithFinishedResultsUntaken) {
  Board board;
  {
    OrderedWork<std::string> work(4, 10, 2, [&](std::size_t number, const std::atomic<bool>&) {
      board.begin();
      board.end(number);
      return std::string(100, 'r');  // a result the sanitizer sees freed
    });
    board.waitUntilEnded(2);
  }
  EXPECT_EQ(board.begunNow(), 2u);
}

TEST(OrderedWorkTest, WithoutThreadsTakeDoesTheJob) {
  std::vector<std::size_t> done;
  std::vector<std::thread::id> doneOn;
  OrderedWork<std::size_t> work(0, 3, 2, [&](std::size_t number, const std::atomic<bool>& givenUp) {
    EXPECT_FALSE(givenUp.load());
    done.push_back(number);
    doneOn.push_back(std::this_thread::get_id());
    return number * 7;
  });
  EXPECT_EQ(work.threads(), 0);
  EXPECT_TRUE(done.empty()) << "no job before its take";
  EXPECT_EQ(work.take(0), 0u);
  EXPECT_EQ(work.take(1), 7u);
  EXPECT_EQ(done, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(doneOn, (std::vector<std::thread::id>(2, std::this_thread::get_id())));
}

// A signal sent to the process goes to the thread that made the work, where
// the program's handlers and clean-ups run, never to one of its threads.
TEST(OrderedWorkTest, ThreadsTakeNoSignals) {
  auto blocked = [](int signal) {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
  };
  ASSERT_FALSE(blocked(SIGTERM));
  OrderedWork<std::vector<bool>> work(2, 4, 4, [&](std::size_t, const std::atomic<bool>&) {
    return std::vector<bool>{blocked(SIGINT), blocked(SIGTERM), blocked(SIGHUP), blocked(SIGPIPE)};
  });
  ASSERT_EQ(work.threads(), 2);
  for (std::size_t n = 0; n < 4; ++n) EXPECT_EQ(work.take(n), std::vector<bool>(4, true)) << n;
  EXPECT_FALSE(blocked(SIGTERM)) << "the maker's own signals are as they were";
  EXPECT_FALSE(blocked(SIGINT));
}

}  // namespace
}  // namespace calloscn

// A test's own deadline: a case that would hang where a fault it checks for
// comes back (a loop nothing stops, a decode that takes minutes) ends its
// process once the deadline passes, saying which case ran out and why,
// instead of running to the test runner's timeout with nothing said. The
// deadline is generous: it is no measure of speed, only of a hang.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testdeadline
{

class TTestDeadline
{
public:
    // Ends the process with a failure when the object still lives after
    // seconds; reason says what the case waits for that never came.
    TTestDeadline(int seconds, std::string reason) : reason_(std::move(reason))
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        if (info != nullptr) name_ = std::string(info->test_suite_name()) + "." + info->name();
        watcher_ = std::thread(
            [this, seconds]
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return over_; }))
                    return;
                std::fprintf(stderr, "%s: FAILED: not over after %d s: %s\n", name_.c_str(), seconds,
                             reason_.c_str());
                std::fflush(stderr);
                std::_Exit(1);
            });
    }
    ~TTestDeadline()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            over_ = true;
        }
        done_.notify_one();
        watcher_.join();
    }
    TTestDeadline(const TTestDeadline&) = delete;
    TTestDeadline& operator=(const TTestDeadline&) = delete;

private:
    std::string name_;
    std::string reason_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread watcher_;
};

}  // namespace testdeadline

// Event: set from any thread, seen by poll() on its handle and by wait(), reset by take() once
// however often it was set.
#include "platform/base/event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using tidewire::Event;

bool readable(const Event& event)
{
    pollfd ready {event.handle(), POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1;
}

TEST(Event, IsSetOnceAndResetByTakingIt)
{
    Event event;
    ASSERT_TRUE(event.valid());
    EXPECT_FALSE(readable(event));
    EXPECT_FALSE(event.wait(0ns));
    EXPECT_FALSE(event.take());
    event.set();
    event.set();
    EXPECT_TRUE(readable(event));
    EXPECT_TRUE(event.wait(0ns));
    EXPECT_TRUE(event.wait(0ns)) << "waiting leaves it set";
    EXPECT_TRUE(event.take());
    EXPECT_FALSE(event.take()) << "two sets are taken at once";
    EXPECT_FALSE(readable(event));
}

TEST(Event, AWaitEndsWhenAnotherThreadSetsIt)
{
    Event event;
    std::thread setter([&] { tidewire::setEvent(event.handle()); });
    EXPECT_TRUE(tidewire::waitForEvent(event.handle(), 1h));
    setter.join();
    EXPECT_TRUE(tidewire::takeEvent(event.handle()));
}

}  // namespace

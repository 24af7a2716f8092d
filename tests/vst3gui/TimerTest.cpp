// The SDK's platform timer on the toolkit's timers: it fires every period from the toolkit's
// clock (what the run loop drives), stops, and may be released from its own callback.

#include "Vst3Timer.h"

#include "vstgui/Headless.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Steinberg;

namespace {

struct Recorder : ITimerCallback
{
    void onTimer(Timer* timer) override
    {
        times.push_back(VSTGUI::Headless::currentTime() - start);
        if (releaseOnFire && timer == owned) {
            owned->release();
            owned = nullptr;
        }
    }
    uint64_t start = VSTGUI::Headless::currentTime();
    std::vector<uint64_t> times;
    bool releaseOnFire = false;
    Timer* owned = nullptr;
};

} // namespace

TEST(PlatformTimer, RefusesANullCallbackOrAPeriodOfZero)
{
    Recorder recorder;
    EXPECT_EQ(Timer::create(nullptr, 33), nullptr);
    EXPECT_EQ(Timer::create(&recorder, 0), nullptr);
}

TEST(PlatformTimer, FiresEveryPeriodUntilStoppedOrReleased)
{
    Recorder a, b;
    Timer* ta = Timer::create(&a, 33);
    Timer* tb = Timer::create(&b, 30);
    ASSERT_NE(ta, nullptr);
    VSTGUI::Headless::advanceTime(100);
    EXPECT_EQ(a.times, (std::vector<uint64_t>{33, 66, 99}));
    EXPECT_EQ(b.times, (std::vector<uint64_t>{30, 60, 90}));
    ta->stop();
    tb->release();
    VSTGUI::Headless::advanceTime(100);
    EXPECT_EQ(a.times.size(), 3u);
    EXPECT_EQ(b.times.size(), 3u);
    ta->release();
}

TEST(PlatformTimer, MayBeReleasedByItsOwnCallback)
{
    Recorder r;
    r.releaseOnFire = true;
    r.owned = Timer::create(&r, 10);
    VSTGUI::Headless::advanceTime(35); // ASan checks that nothing touches the released timer
    EXPECT_EQ(r.times.size(), 1u);
    EXPECT_EQ(r.owned, nullptr);
}

/*
 * Tests for timers and the file selector on the headless backend, where time moves only through
 * Headless::advanceTime and dialog answers are queued before each run. Timer tests check firing
 * times against the backend clock, ordering between timers, and that a callback may stop, restart
 * or release its own timer. File selector tests queue paths, a cancel or a held dialog, then read
 * both the selector's results and the record the backend keeps of each dialog shown. runAnswer
 * reduces one run to a single word set by its callback, and Target logs each timer notice with its
 * sender and time.
 */
#include "ToolkitTestSupport.h"

using namespace VSTGUI;
using zubtest::OpenFrame;

namespace {

// Answers only kMsgTimer and logs the sender and the backend time of each notice, so tests can
// check both who fired and when.
struct Target : CBaseObject
{
    CMessageResult notify(CBaseObject* sender, const char* message) override
    {
        if (message != kMsgTimer)
            return kMessageUnknown;
        senders.push_back(sender);
        times.push_back(Headless::currentTime());
        return kMessageNotified;
    }
    std::vector<CBaseObject*> senders;
    std::vector<uint64_t> times;
};

// What one run of selector answered through its callback.
std::string runAnswer(CNewFileSelector* selector)
{
    // Stays "pending" when run starts but has not yet called back, as with a held dialog; a false
    // return from run gives "not started" instead.
    std::string answer = "pending";
    if (!selector->run([&](CNewFileSelector* s, bool confirmed) {
            EXPECT_EQ(s, selector);
            // By the time the callback runs, the selector no longer counts as running.
            EXPECT_FALSE(s->isRunning());
            answer = confirmed ? "confirmed" : "cancelled";
        }))
        return "not started";
    return answer;
}

} // namespace

TEST(TimerTest, FiresEveryPeriodWhileRunning)
{
    Target target;
    auto timer = owned(new CVSTGUITimer(&target, 30));
    // A timer built with a target does not fire until start is called.
    Headless::advanceTime(100);
    EXPECT_TRUE(target.times.empty()) << "not started";

    const uint64_t start = Headless::currentTime();
    timer->start();
    // With period 30 counted from start, the notices land at start + 30, + 60 and + 90 within 100.
    Headless::advanceTime(100);
    ASSERT_EQ(target.times.size(), 3u);
    EXPECT_EQ(target.times[0], start + 30);
    EXPECT_EQ(target.times[2], start + 90);
    EXPECT_EQ(target.senders[0], timer.get());

    timer->setFireTime(50); // restarts at the new period
    // The new period counts from the change: nothing after 49, the fourth notice at exactly 50.
    Headless::advanceTime(49);
    EXPECT_EQ(target.times.size(), 3u);
    Headless::advanceTime(1);
    EXPECT_EQ(target.times.size(), 4u);

    // stop reports true only while the timer was running; the second call finds it stopped.
    EXPECT_TRUE(timer->stop());
    EXPECT_FALSE(timer->stop());
    Headless::advanceTime(500);
    EXPECT_EQ(target.times.size(), 4u);
}

TEST(TimerTest, TimersInterleaveInTimeOrder)
{
    std::vector<std::string> log;
    // Timers built with a callback fire without a call to start.
    auto fast = owned(new CVSTGUITimer([&](CVSTGUITimer*) { log.push_back("30"); }, 30));
    auto slow = owned(new CVSTGUITimer([&](CVSTGUITimer*) { log.push_back("33"); }, 33));
    Headless::advanceTime(100);
    // Due times 30, 33, 60, 66, 90 and 99 fire in that order, alternating the two timers.
    EXPECT_EQ(log, std::vector<std::string>({"30", "33", "30", "33", "30", "33"}));

    // Without catching up, a late run fires each due timer once.
    log.clear();
    // 1000 past the clock spans many periods of each timer, yet each fires only once.
    processTimers(getTimerClock() + 1000);
    EXPECT_EQ(log, std::vector<std::string>({"30", "33"}));
}

TEST(TimerTest, CallbacksMayStopRestartOrReleaseTheirTimer)
{
    int stops = 0;
    auto stopper = owned(new CVSTGUITimer(
        [&](CVSTGUITimer* t) {
            ++stops;
            t->stop();
        },
        10));
    int restarts = 0;
    auto restarter = owned(new CVSTGUITimer(
        [&](CVSTGUITimer* t) {
            ++restarts;
            t->start();
        },
        10));
    int releases = 0;
    auto* released = new CVSTGUITimer(
        [&](CVSTGUITimer* t) {
            ++releases;
            t->forget();
        },
        10);
    (void)released;
    // Over 35 with period 10, the stopper fires once, the restarter at 10, 20 and 30 and keeps
    // running, and the released timer fires once; having no owning pointer here, its own forget is
    // what drops it.
    Headless::advanceTime(35);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(restarts, 3);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(stopper->isRunning());
    EXPECT_TRUE(restarter->isRunning());
}

TEST(FileSelectorTest, NeedsAnOpenFrame)
{
    // create refuses both a null frame and a frame that was never opened.
    EXPECT_EQ(CNewFileSelector::create(nullptr), nullptr);
    auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr);
    EXPECT_EQ(CNewFileSelector::create(frame), nullptr);
    frame->forget();
}

TEST(FileSelectorTest, SaveDialogAnswersTheScriptedPath)
{
    OpenFrame f;
    CNewFileSelector* selector = CNewFileSelector::create(f.frame, CNewFileSelector::kSelectSaveFile);
    ASSERT_NE(selector, nullptr);
    selector->setTitle("Save preset");
    selector->setInitialDirectory("/home/me/Presets");
    selector->setDefaultSaveName("Default.zub");
    selector->addFileExtension(CFileExtension("Other", "txt"));
    selector->setDefaultExtension(CFileExtension("ZUB Preset", "zub"));
    selector->setDefaultExtension(CFileExtension("ZUB Preset", "zub")); // already listed: not added twice

    // Two paths are queued, but a save dialog without multi-selection keeps only the first.
    Headless::queueFileSelection({"/home/me/Presets/Warm.zub", "/second"});
    ASSERT_EQ(runAnswer(selector), "confirmed");
    EXPECT_EQ(selector->getNumSelectedFiles(), 1u) << "one file unless several are allowed";
    EXPECT_STREQ(selector->getSelectedFile(0), "/home/me/Presets/Warm.zub");
    EXPECT_EQ(selector->getSelectedFile(1), nullptr);

    ASSERT_EQ(Headless::fileSelectors().size(), 1u);
    const Headless::FileSelectorRecord& record = Headless::fileSelectors()[0];
    EXPECT_EQ(record.style, CNewFileSelector::kSelectSaveFile);
    EXPECT_EQ(record.title, "Save preset");
    EXPECT_EQ(record.initialDirectory, "/home/me/Presets");
    EXPECT_EQ(record.defaultSaveName, "Default.zub");
    ASSERT_EQ(record.extensions.size(), 2u);
    // The default extension points at index 1, the "zub" entry added after "txt".
    EXPECT_EQ(record.defaultExtension, 1);
    EXPECT_EQ(record.extensions[1].extension, "zub");
    EXPECT_TRUE(record.confirmed);

    // Cancelled, or nothing scripted: false and no file.
    Headless::queueFileSelectionCancel();
    EXPECT_EQ(runAnswer(selector), "cancelled");
    EXPECT_EQ(selector->getNumSelectedFiles(), 0u);
    EXPECT_EQ(runAnswer(selector), "cancelled");
    Headless::queueFileSelection({""});
    EXPECT_EQ(runAnswer(selector), "cancelled") << "an empty path is no choice";
    selector->forget();
}

TEST(FileSelectorTest, AHeldDialogAnswersLaterOrWhenItsFrameCloses)
{
    OpenFrame a;
    OpenFrame b;
    // Creates a save selector on the frame, optionally queues a held answer, runs it with a
    // callback that logs the first file or "cancelled", and drops the local reference.
    auto start = [](CFrame* frame, std::vector<std::string>& answers, bool hold = true) {
        CNewFileSelector* selector = CNewFileSelector::create(frame, CNewFileSelector::kSelectSaveFile);
        if (hold)
            Headless::queueFileSelectionHeld();
        const bool started = selector->run([&answers](CNewFileSelector* s, bool confirmed) {
            answers.push_back(confirmed ? s->getSelectedFile(0) : "cancelled");
        });
        selector->forget(); // the open dialog keeps it alive
        return started;
    };
    std::vector<std::string> answersA, answersB, refused;
    ASSERT_TRUE(start(a.frame, answersA));
    ASSERT_TRUE(start(b.frame, answersB));
    EXPECT_TRUE(answersA.empty()) << "open until answered";
    EXPECT_EQ(Headless::heldFileSelectionCount(), 2u);
    // A second dialog on frame a is refused while its first is still open, and its callback is
    // never called.
    EXPECT_FALSE(start(a.frame, refused, false)) << "one dialog per window";
    EXPECT_TRUE(refused.empty());

    // The dialog open longest answers first.
    EXPECT_TRUE(Headless::answerHeldFileSelection({"/chosen/Warm.zub"}));
    EXPECT_EQ(answersA, std::vector<std::string>({"/chosen/Warm.zub"}));
    EXPECT_TRUE(answersB.empty());
    // Closing its frame cancels the other before close returns; nothing is left to answer.
    b.frame->close();
    // Cleared so that OpenFrame's destructor does not close the frame a second time.
    b.frame = nullptr;
    EXPECT_EQ(answersB, std::vector<std::string>({"cancelled"}));
    EXPECT_EQ(Headless::heldFileSelectionCount(), 0u);
    // No held dialog remains, so answering reports false and no callback runs.
    EXPECT_FALSE(Headless::answerHeldFileSelection({"/late.zub"}));
    EXPECT_EQ(answersB.size(), 1u);
}

TEST(FileSelectorTest, OpenDialogMayReturnSeveralFiles)
{
    OpenFrame f;
    CNewFileSelector* selector = CNewFileSelector::create(f.frame, CNewFileSelector::kSelectFile);
    // Multi-selection lets both queued paths through, and a null title is recorded as empty.
    selector->setAllowMultiFileSelection(true);
    selector->setTitle(nullptr);
    Headless::queueFileSelection({"/a", "/b"});
    ASSERT_EQ(runAnswer(selector), "confirmed");
    EXPECT_EQ(selector->getNumSelectedFiles(), 2u);
    EXPECT_EQ(Headless::fileSelectors().back().title, "");
    selector->forget();
}

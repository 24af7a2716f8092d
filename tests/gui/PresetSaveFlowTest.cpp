// Save without a window: the flow between a stand-in window (its save dialog answered by the
// test), stand-in files and a message recorder, with a real preset manager. The name proposed,
// each kind of answer, the second question before a file the dialog did not confirm is replaced,
// what is written and what the user is told, and where an answer is not used.

#include "FakeMasterController.h"
#include "ZUBMessageBox.h"
#include "ZUBPresetFileSaver.h"
#include "ZUBPresetFormats.h"
#include "ZUBPresetManager.h"
#include "ZUBPresetSaveFlow.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The arguments of one save-dialog call, copied into strings so tests can compare the proposed
// name, folder and title after the call returns.
struct Request
{
    std::string title, folder, name, filter, extension;
};

// The window seen by the flow. Each dialog call is recorded. When starts is false the dialog is
// refused. When answerAtOnce holds a value, the call answers from inside itself. Otherwise the
// completion waits in open until the test calls answer().
class DialogWindow : public ZUBPresetSaveFlow::Window
{
public:
    bool saveFileDialog(const char* title, const char* folder, const char* name, const char* filter,
                        const char* extension, ZUBFileDialogCompletion* completion) override
    {
        requests.push_back(Request{title, folder, name, filter, extension});
        if (!starts)
            return false;
        if (answerAtOnce) {
            // The answer is copied and answerAtOnce is reset before the completion runs. If that
            // completion asks a second question, the nested call then finds answerAtOnce empty and
            // parks the new completion in open instead of answering again.
            const std::optional<std::string> answer = *answerAtOnce;
            answerAtOnce.reset();
            // An inner nullopt becomes a null path, which the flow takes as a cancel.
            completion->fileDialogFinished(answer ? answer->c_str() : nullptr);
            return true;
        }
        open = completion;
        return true;
    }
    ZUBPresetManager* openManager() override { return manager; }
    void presetFilesChanged() override { ++filesChanged; }

    // The user's answer to the dialog that is open: a path, or null for a cancel.
    void answer(const char* path)
    {
        ASSERT_NE(open, nullptr) << "no dialog open";
        // open is cleared before the completion runs, so a completion that opens a second dialog
        // can store its own completion in open without having it wiped afterwards.
        std::exchange(open, nullptr)->fileDialogFinished(path);
    }

    std::vector<Request> requests;
    ZUBFileDialogCompletion* open = nullptr;
    ZUBPresetManager* manager = nullptr;
    bool starts = true;
    // The outer optional says whether to answer during the call. The inner one is the path, or
    // nullopt for a cancel.
    std::optional<std::optional<std::string>> answerAtOnce;
    int filesChanged = 0;
};

class Files : public ZUBPresetFileStore
{
public:
    // A path written earlier in the same test also counts as existing, so saving over it later
    // finds a file there.
    bool exists(const char* path) override { return existing.count(path) != 0 || written.count(path) != 0; }
    int writeReplacing(const char* path, const uint8_t* data, size_t size) override
    {
        // A nonzero error is returned as an errno-style code and nothing is stored. 0 means the
        // write succeeded.
        if (error != 0)
            return error;
        written[path] = Bytes(data, data + size);
        return 0;
    }
    std::set<std::string> existing;
    std::map<std::string, Bytes> written;
    int error = 0;
};

struct Shown
{
    std::string caption, text;
};

class Messages : public ZUBMessageBox
{
public:
    void showError(const char* caption, const char* text) override { shown.push_back(Shown{caption, text}); }
    std::vector<Shown> shown;
};

// Serialises the manager's current record, host bypass and zoom into the bytes a saved file must
// equal. The writer's buffer is copied and then freed.
Bytes imageOf(const ZUBPresetManager& manager)
{
    uint8_t* image = nullptr;
    const int32_t size =
        writePresetRecord(manager.currentRecord, manager.hostBypass, manager.zoomPercent, &image);
    Bytes bytes(image, image + size);
    freePresetImage(image);
    return bytes;
}

// The whole field is zeroed first, then exactly the given number of bytes is copied with no
// terminator added. A count that fills the field leaves it unterminated, which is what the 24-byte
// case needs.
void setName(PresetRecord& record, const char* name, size_t bytes)
{
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name, bytes);
}

void setName(PresetRecord& record, const char* name)
{
    setName(record, name, std::strlen(name));
}

class PresetSaveFlow : public ::testing::Test
{
protected:
    // Binding and window both hand out this fixture's manager. The flow is told the window is open
    // before any test saves.
    PresetSaveFlow()
    {
        binding.manager = &manager;
        window.manager = &manager;
        flow.windowOpened();
    }
    // Every first dialog must propose "/presets" as its folder, because this is the folder every
    // save starts with.
    void save() { flow.start(&manager, "/presets"); }

    FakeMasterController binding;
    ZUBPresetManager manager{&binding};
    DialogWindow window;
    Files files;
    Messages messages;
    // Members are built in declaration order. That puts flow after window, files and messages, and
    // manager after binding, since each takes references or pointers to members declared before
    // it.
    ZUBPresetSaveFlow flow{window, files, messages};
};

} // namespace

TEST_F(PresetSaveFlow, ProposesTheRecordsNameAsAFileNameInTheFolder)
{
    struct Case
    {
        const char* name;
        // 0 means the text's strlen is used.
        size_t bytes; // of the name field, when not the text's length
        const char* proposed;
    };
    // Each name is cleaned before ".zub" is added. For example, "../../evil" has six characters
    // that are dots or slashes, which gives "______evil.zub". An inner dot as in "a.b" is kept, an
    // existing ".zub" is not doubled, and an empty name gives "Preset.zub".
    for (const Case c : {
             Case{"Warm", 0, "Warm.zub"},
             Case{"Pad.zub", 0, "Pad.zub"},
             Case{"Pad.zub.zub", 0, "Pad.zub"},
             Case{"../../evil", 0, "______evil.zub"},
             Case{"a/b", 0, "a_b.zub"},
             Case{"C:\\Pads\\x", 0, "C:_Pads_x.zub"},
             Case{".hidden", 0, "_hidden.zub"},
             Case{"..", 0, "__.zub"},
             Case{"a.b", 0, "a.b.zub"},
             Case{"\x01\x1f\x7fx", 0, "___x.zub"},
             Case{"tab\there", 0, "tab_here.zub"},
             Case{"", 0, "Preset.zub"},
             Case{"Caf\xC3", 0, "Caf.zub"}, // cut inside a character
             // A field without its terminator: its first 23 bytes.
             Case{"ABCDEFGHIJKLMNOPQRSTUVWX", 24, "ABCDEFGHIJKLMNOPQRSTUVW.zub"},
         }) {
        setName(*manager.currentRecord, c.name, c.bytes ? c.bytes : std::strlen(c.name));
        // Cleared so that requests[0] is this save's dialog.
        window.requests.clear();
        save();
        ASSERT_EQ(window.requests.size(), 1u) << c.name;
        const Request& r = window.requests[0];
        EXPECT_EQ(r.name, c.proposed) << c.name;
        EXPECT_EQ(r.folder, "/presets");
        EXPECT_EQ(r.title, "Save preset");
        EXPECT_EQ(r.filter, "ZUB Preset");
        EXPECT_EQ(r.extension, "zub");
        // The dialog is cancelled so that it is closed; otherwise the next case's save would wait
        // for it and ask nothing.
        window.answer(nullptr);
    }
    EXPECT_TRUE(files.written.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PresetSaveFlow, TheAnswerDecidesWhatIsWrittenAndWhatTheUserIsTold)
{
    struct Case
    {
        const char* what;
        std::optional<std::string> answer; // none: cancelled
        std::set<std::string> existing;
        int error;                   // of the write
        const char* writtenTo;       // null: nothing
        const char* message;         // a part of the one message shown; null: none
        bool listsFollow;            // the window's lists are told
        const char* askedAgainAbout; // the second dialog's proposal; null: none
    };
    // A folder of 1100 characters, long enough to trip the flow's "too long" check.
    const std::string longFolder = "/" + std::string(1100, 'd') + "/Warm.zub";
    // 252 + 4 = 256 bytes of file name are rejected, while longestName's 251 + 4 = 255 bytes are
    // written.
    const std::string longName = "/p/" + std::string(252, 'n'); // with ".zub" 256 bytes
    const std::string longestName = "/p/" + std::string(251, 'n');
    const std::string longestWritten = longestName + ".zub";
    // An answer without ".zub" gets the extension added. If that file exists and was not the path
    // the dialog returned, a second dialog proposes "Pad.zub" in "/p/" instead of writing. A
    // failed write still tells the window's lists.
    const Case cases[] = {
        {"cancelled", std::nullopt, {}, 0, nullptr, nullptr, false, nullptr},
        {"a new file", "/p/Pad.zub", {}, 0, "/p/Pad.zub", nullptr, true, nullptr},
        {"a file the dialog confirmed",
         "/p/Pad.zub",
         {"/p/Pad.zub"},
         0,
         "/p/Pad.zub",
         nullptr,
         true,
         nullptr},
        {"without .zub, no such file", "/p/Pad", {}, 0, "/p/Pad.zub", nullptr, true, nullptr},
        {"without .zub over a file nobody confirmed",
         "/p/Pad",
         {"/p/Pad.zub"},
         0,
         nullptr,
         nullptr,
         false,
         "Pad.zub"},
        {"without .zub, a file without it exists",
         "/p/Pad",
         {"/p/Pad"},
         0,
         "/p/Pad.zub",
         nullptr,
         true,
         nullptr},
        {"a relative path", "p/Pad.zub", {}, 0, nullptr, "not a full path:\np/Pad.zub", false, nullptr},
        {"a folder", "/p/", {}, 0, nullptr, "no file name was given:\n/p/", false, nullptr},
        {"a path too long", longFolder, {}, 0, nullptr, "the path is too long", false, nullptr},
        {"a file name too long", longName, {}, 0, nullptr, "the path is too long", false, nullptr},
        {"the longest file name", longestName, {}, 0, longestWritten.c_str(), nullptr, true, nullptr},
        {"a write that fails",
         "/p/Pad.zub",
         {},
         EACCES,
         nullptr,
         "could not be saved:\n/p/Pad.zub\n",
         true,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All recorders are reset for each case because the fixture and its flow are shared across
        // the whole table.
        files.existing = c.existing;
        files.written.clear();
        files.error = c.error;
        messages.shown.clear();
        window.requests.clear();
        window.filesChanged = 0;
        save();
        window.answer(c.answer ? c.answer->c_str() : nullptr);

        if (c.writtenTo) {
            ASSERT_EQ(files.written.size(), 1u);
            EXPECT_EQ(files.written.begin()->first, c.writtenTo);
            // The bytes must match the manager's record at the time of the answer, as imageOf
            // reads it.
            EXPECT_EQ(files.written.begin()->second, imageOf(manager));
        } else {
            EXPECT_TRUE(files.written.empty());
        }
        if (c.message) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].caption, "Save preset");
            EXPECT_NE(messages.shown[0].text.find(c.message), std::string::npos) << messages.shown[0].text;
            if (c.error) {
                // A write error's message must also include the system's text for that errno.
                EXPECT_NE(messages.shown[0].text.find(std::strerror(c.error)), std::string::npos);
            }
        } else {
            // gtest streams the message only when the expectation fails, and then shown has at
            // least one entry to print.
            EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
        }
        EXPECT_EQ(window.filesChanged, c.listsFollow ? 1 : 0);
        if (c.askedAgainAbout) {
            ASSERT_EQ(window.requests.size(), 2u);
            EXPECT_EQ(window.requests[1].name, c.askedAgainAbout);
            EXPECT_EQ(window.requests[1].folder, "/p/");
            EXPECT_EQ(window.requests[1].title, "Save preset");
            // The second dialog is closed so the next case's save can ask.
            window.answer(nullptr);
        } else {
            EXPECT_EQ(window.requests.size(), 1u);
        }
    }
}

TEST_F(PresetSaveFlow, AFileTheDialogDidNotConfirmIsReplacedOnlyWhenTheSecondDialogConfirmsIt)
{
    files.existing = {"/p/Warm.zub"};
    setName(*manager.currentRecord, "Warm");
    // Cancelled the second time: nothing is written.
    save();
    // The answer lacks ".zub" and "/p/Warm.zub" exists, so a second dialog opens. The next
    // answer(nullptr) cancels it.
    window.answer("/p/Warm");
    window.answer(nullptr);
    EXPECT_TRUE(files.written.empty());
    // Confirmed with the full name: written.
    save();
    window.answer("/p/Warm");
    window.answer("/p/Warm.zub");
    EXPECT_EQ(files.written.count("/p/Warm.zub"), 1u);
    // Answered without ".zub" again: asked once more, never written unconfirmed.
    files.written.clear();
    save();
    window.answer("/p/Warm");
    // A second answer without ".zub" again opens another dialog, as open being set below shows,
    // and writes nothing.
    window.answer("/p/Warm");
    EXPECT_TRUE(files.written.empty());
    EXPECT_NE(window.open, nullptr);
    window.answer(nullptr);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PresetSaveFlow, TheFileHoldsTheRecordCurrentWhenTheAnswerArrives)
{
    save();
    // These change after the dialog opens but before the answer, so a match with imageOf shows the
    // file takes the state at answer time.
    manager.currentRecord->values[kParamDecay] = 0.875f;
    manager.hostBypass = 1;
    manager.zoomPercent = 150;
    window.answer("/p/Late.zub");
    ASSERT_EQ(files.written.count("/p/Late.zub"), 1u);
    EXPECT_EQ(files.written["/p/Late.zub"], imageOf(manager));
}

TEST_F(PresetSaveFlow, OneDialogAtATimeAndAnAnswerOnlyWhereItWasAsked)
{
    // Without a manager or its record nothing is asked.
    flow.start(nullptr, "/presets");
    // The record is detached only for this one save and put back, so later saves have one again.
    PresetRecord* record = std::exchange(manager.currentRecord, nullptr);
    save();
    manager.currentRecord = record;
    EXPECT_TRUE(window.requests.empty());

    // A second Save waits for the open dialog.
    save();
    // This save comes while the first dialog is still open, so no second request is made.
    save();
    EXPECT_EQ(window.requests.size(), 1u);
    window.answer("/p/One.zub");
    EXPECT_EQ(files.written.size(), 1u);

    // While the dialog is open:
    enum class Meanwhile
    {
        windowClosed,
        otherManager, // the binding gave the window another instance's manager
        windowReopened,
    };
    struct Case
    {
        const char* what;
        Meanwhile meanwhile;
    };
    ZUBPresetManager other(&binding);
    const Case cases[] = {
        {"the window closed", Meanwhile::windowClosed},
        {"another manager took the window", Meanwhile::otherManager},
        {"the window opened again", Meanwhile::windowReopened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.written.clear();
        save();
        // Each of these changes during an open dialog must make its answer be dropped.
        if (c.meanwhile == Meanwhile::windowClosed)
            window.manager = nullptr;
        if (c.meanwhile == Meanwhile::otherManager)
            window.manager = &other;
        if (c.meanwhile == Meanwhile::windowReopened)
            flow.windowOpened();
        window.answer("/p/Dropped.zub");
        // The fixture's manager is restored before the next save so that save writes again.
        window.manager = &manager;
        EXPECT_TRUE(files.written.empty());
        EXPECT_EQ(window.filesChanged, 1) << "only the first save";
        // The next Save asks and writes as usual.
        const size_t asked = window.requests.size();
        save();
        ASSERT_EQ(window.requests.size(), asked + 1);
        window.answer("/p/Next.zub");
        EXPECT_EQ(files.written.count("/p/Next.zub"), 1u);
        // Reset to 1 so that the next pass's check still sees only the first save's notice after
        // Next.zub added one.
        window.filesChanged = 1;
    }

    // A dialog that answers before its call returns.
    files.written.clear();
    // The dialog will answer inside saveFileDialog, before save() returns.
    window.answerAtOnce = std::optional<std::string>("/p/AtOnce.zub");
    save();
    EXPECT_EQ(files.written.count("/p/AtOnce.zub"), 1u);
    // The completion never waited in open, because the answer arrived during the call.
    EXPECT_EQ(window.open, nullptr);
    EXPECT_TRUE(messages.shown.empty());

    // A dialog that cannot be shown is told, and the next Save tries again.
    window.starts = false;
    // The refused dialog shows a message and leaves nothing pending, which is why the next save
    // asks again.
    save();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Save preset");
    EXPECT_NE(messages.shown[0].text.find("the save dialog could not be shown"), std::string::npos);
    window.starts = true;
    const size_t asked = window.requests.size();
    save();
    EXPECT_EQ(window.requests.size(), asked + 1);
    window.answer(nullptr);
}

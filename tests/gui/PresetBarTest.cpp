// The preset bar in its window (the preset-bar window wrapper, headless) with a real preset
// manager: its layout, the preset actions behind its controls, Save through the toolkit's
// scripted non-blocking file dialog, Copy and Paste through the shared registry store, the
// overlays and their notices, and the zoom.

#include "BarInstance.h"
#include "PresetBarArrowControls.h"
#include "PresetBarBasicControl.h"
#include "PresetBarScaleOptionMenu.h"
#include "PresetBarSetupControls.h"
#include "RecordingDrawContext.h"
#include "SpecialNodes.h"
#include "TempHome.h"
#include "ZUBIndexSpace.h"
#include "ZUBKickButton.h"
#include "ZUBPresetFileSaver.h"
#include "ZUBPresetFormats.h"
#include "ZUBPresetLibrary.h"
#include "ZUBPresetManager.h"
#include "ZUBSettings.h"
#include "ZUBWin32.h"
#include "ZUBWin32Hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zubtest;
using VSTGUI::CPoint;

namespace {

using Bytes = std::vector<uint8_t>;

// The undo/redo control's halves and the gap between them, in window pixels at 100 % (the other
// controls: OnBar).
constexpr CPoint kUndoAt(320, 40), kRedoAt(360, 40), kUndoGapAt(340, 40);
// The panel lies below the bar's band.
constexpr double kBandHeight = 52;

struct Message
{
    std::string text, caption;
};

class PresetBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useTemporaryHome();
        gZoomPercent = 100;
        gHintsEnabled = 1;
        zubwin32::setMessageBoxHandler(
            [](void* self, const char* text, const char* caption, uint32_t) {
                static_cast<PresetBarTest*>(self)->messages.push_back(Message{text, caption});
                return 1;
            },
            this);
        instance = std::make_unique<Instance>();
    }
    void TearDown() override
    {
        instance.reset();
        zubwin32::setMessageBoxHandler(nullptr, nullptr);
        zubwin32::setFileWriteFaultHook(nullptr, nullptr);
    }

    void click(const CPoint& at, VSTGUI::CButtonState buttons = VSTGUI::kLButton)
    {
        instance->click(at.x, at.y, buttons);
    }
    BarWindow& window() { return instance->window; }
    ZUBPresetManager& manager() { return *instance->manager; }
    Binding& binding() { return instance->binding; }

    std::unique_ptr<Instance> instance;
    std::vector<Message> messages;
};

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

Bytes imageOf(const PresetRecord& record, int32_t hostBypass, int32_t zoomPercent)
{
    uint8_t* image = nullptr;
    const int32_t size = writePresetRecord(&record, hostBypass, zoomPercent, &image);
    Bytes bytes(image, image + size);
    freePresetImage(image);
    return bytes;
}

void storeClipboard(const Bytes& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, kClipboardValueName, 0, REG_BINARY, bytes.data(),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

bool listedUnderMyPresets(const char* name)
{
    PresetTree* tree = getPresetTree(kPresetGroupUser);
    if (!tree || !tree->folders[0])
        return false;
    const PresetFolder& all = *tree->folders[0];
    for (int32_t i = 0; i < all.entryCount; ++i) {
        if (all.entries[i]->name && std::strcmp(all.entries[i]->name, name) == 0)
            return true;
    }
    return false;
}

// "clipboard HH:MM:SS".
bool isClipboardName(const char* name)
{
    const std::string s = name;
    if (s.size() != 18 || s.rfind("clipboard ", 0) != 0 || s[12] != ':' || s[15] != ':')
        return false;
    for (const size_t at : {10, 11, 13, 14, 16, 17}) {
        if (s[at] < '0' || s[at] > '9')
            return false;
    }
    return s.substr(10, 2) < "24" && s.substr(13, 2) < "60" && s.substr(16, 2) <= "60";
}

void setName(PresetRecord& record, const char* name)
{
    std::memset(record.name, 0, sizeof record.name);
    std::strncpy(record.name, name, sizeof record.name - 1);
}

} // namespace

// --- Building ----------------------------------------------------------------------------------

TEST_F(PresetBarTest, BuildMakesEachControlWithItsTagTooltipAndLabel)
{
    BarWindow& w = window();
    // The overlays are not on the window until they are opened, or the pointer is over the corner.
    EXPECT_FALSE(w.showsBrowser());
    EXPECT_FALSE(w.showsConfigMenu());
    EXPECT_FALSE(w.showsCorner());
    w.mouse = ZUBPoint{OnBar::corner.x, OnBar::corner.y - 52};
    w.idle();
    ASSERT_TRUE(w.showsCorner());

    // Each control where the window shows it.
    struct Case
    {
        CPoint at;
        ZUBRect rect;
        int32_t tag;
        const char* tooltipStart;
    };
    for (const Case c : {
             Case{OnBar::zoom, ZUBRect{0, -1, 60, 27}, 48, "Scroll this percentage"},
             Case{OnBar::zoomPopupOwner, ZUBRect{61, -1, 62, 27}, 48, nullptr},
             Case{OnBar::save, ZUBRect{0, 25, 60, 53}, 24, "Click to save current setup as a *.zub"},
             Case{OnBar::name, ZUBRect{128, 3, 366, 23}, 18, "Click to see the pop-up menu"},
             Case{OnBar::nudge, ZUBRect{62, -1, 122, 27}, 20, "Click the left/right arrow to switch"},
             Case{OnBar::undoRedo, ZUBRect{310, 25, 370, 53}, 69, "Click the left/right arrow to undo/redo"},
             Case{OnBar::copy, ZUBRect{62, 25, 122, 53}, 37, "Click to copy the current preset"},
             Case{OnBar::paste, ZUBRect{124, 25, 184, 53}, 39, "Click to paste the preset"},
             Case{OnBar::abSwitch, ZUBRect{186, 25, 246, 53}, 70, "Click to switch between A and B"},
             Case{OnBar::abCopy, ZUBRect{248, 25, 308, 53}, 71, "Click to copy settings between A and B"},
             Case{OnBar::config, ZUBRect{406, -1, 436, 27}, 51, "Click to open configuration menu"},
             Case{OnBar::blankTop, ZUBRect{367, -1, 405, 27}, 75, nullptr},
             Case{OnBar::blankBottom, ZUBRect{371, 25, 436, 53}, 75, nullptr},
             Case{OnBar::corner, ZUBRect{415, 307, 435, 327}, 48, "Drag to change the GUIs zoom factor"},
         }) {
        ZUBBaseControl* control = w.controlAt(c.at);
        ASSERT_NE(control, nullptr) << c.tag;
        EXPECT_EQ(control->getViewRect(), c.rect) << c.tag;
        EXPECT_EQ(control->getTag(), c.tag);
        EXPECT_NE(control->getPeer(), nullptr) << c.tag;
        if (c.tooltipStart)
            EXPECT_EQ(std::string(control->getTooltip()).rfind(c.tooltipStart, 0), 0u) << c.tag;
        else
            EXPECT_EQ(control->getTooltip(), nullptr) << c.tag;
    }
    EXPECT_STREQ(w.controlAt<PresetBarLabelButton>(OnBar::save)->getLabel(), "Save");
    EXPECT_STREQ(w.controlAt<PresetBarLabelButton>(OnBar::copy)->getLabel(), "Copy");
    EXPECT_STREQ(w.controlAt<PresetBarLabelButton>(OnBar::paste)->getLabel(), "Paste");
    auto* zoom = w.controlAt<PresetBarScaleMenuButton>(OnBar::zoom);
    EXPECT_STREQ(zoom->getLabel(), "100%");
    EXPECT_EQ(w.shownName(), "Default");
    auto* popupOwner = w.controlAt<PresetBarScaleOptionMenuHandler>(OnBar::zoomPopupOwner);
    ASSERT_NE(popupOwner, nullptr);
    EXPECT_EQ(popupOwner->getMenu()->getEntryCount(), 11);
    EXPECT_EQ(popupOwner->getZoomButton(), zoom);
    EXPECT_TRUE(w.controlAt<ABCopyPresetBarControl>(OnBar::abCopy)->isACurrent());
}

// --- Previous/next, undo/redo, A/B ---------------------------------------------------------------

TEST_F(PresetBarTest, PreviousNextByTheArrowHalvesStopAtTheEnds)
{
    // x 92 is on both halves and counts as next.
    click(CPoint(92, 13));
    EXPECT_EQ(manager().entry, 1);
    EXPECT_EQ(window().shownName(), "Bright");
    click(CPoint(80, 13));
    EXPECT_EQ(manager().entry, 0);
    click(CPoint(80, 13));
    EXPECT_EQ(manager().entry, 0); // previous at the first entry reloads it
    click(CPoint(64, 13));         // outside both arrows: the last direction again
    EXPECT_EQ(manager().entry, 0);
    for (int i = 0; i < 10; ++i)
        click(CPoint(100, 13));
    EXPECT_EQ(manager().entry, 6); // the last listed entry, "Init"
    EXPECT_EQ(window().shownName(), "Init");
    // Exactly 0.5 is previous; after a paste (entry -1) previous loads entry 0.
    window().bar().valueChanged(kTagPresetNudge, 0.5);
    EXPECT_EQ(manager().entry, 5);
    manager().entry = -1;
    window().bar().valueChanged(kTagPresetNudge, 0.0);
    EXPECT_EQ(manager().entry, 0);
}

TEST_F(PresetBarTest, UndoAndRedoOfGroupedKnobMoves)
{
    TestClock clock;
    // Three moves of Decay 20 ms apart are one step; Damp 100 ms later is the next.
    for (const double v : {0.3, 0.35, 0.4}) {
        clock.advance(20);
        binding().setParameter(kParamDecay, v);
    }
    clock.advance(100);
    binding().setParameter(kParamDamp, 0.8);
    EXPECT_EQ(window().shownName(), "Default *");

    click(kUndoAt);
    EXPECT_DOUBLE_EQ(binding().last(kParamDamp), 0.25f);
    EXPECT_NEAR(binding().last(kParamDecay), 0.4, 1e-6);
    click(kUndoGapAt); // between the halves: undo again
    EXPECT_DOUBLE_EQ(binding().last(kParamDecay), 0.25f);
    click(kRedoAt);
    EXPECT_NEAR(binding().last(kParamDecay), 0.4, 1e-6);
    EXPECT_DOUBLE_EQ(binding().last(kParamDamp), 0.25f);
    click(kUndoGapAt); // repeats redo
    EXPECT_NEAR(binding().last(kParamDamp), 0.8, 1e-6);
}

TEST_F(PresetBarTest, EachPresetStepAndEachFlipReachesTheHostOnce)
{
    // What the binding hears of one action: the preset block 58, 0..7, 59 once, nothing else.
    const std::vector<int32_t> block = {kIndexGroupBegin, 0, 1, 2, 3, 4, 5, 6, 7, kIndexGroupEnd};
    TestClock clock;
    const struct
    {
        const char* action;
        std::function<void()> act;
    } presetSteps[] = {
        {"next", [&] { click(CPoint(100, 13)); }},
        {"next again", [&] { click(CPoint(100, 13)); }},
        {"previous", [&] { click(CPoint(80, 13)); }},
        {"undo of a selection", [&] { click(kUndoAt); }},
        {"redo of a selection", [&] { click(kRedoAt); }},
        {"undo of a knob's step",
         [&] {
             clock.advance(100);
             binding().setParameter(kParamDecay, 0.9);
             binding().sent.clear();
             click(kUndoAt);
         }},
        {"redo of a knob's step", [&] { click(kRedoAt); }},
    };
    for (const auto& step : presetSteps) {
        binding().sent.clear();
        step.act();
        EXPECT_EQ(binding().sentIndexes(), block) << step.action;
    }
    EXPECT_EQ(manager().entry, 1);

    // The panel's flips: 81 once to the rear (the configuration overlay opens with 79), 82 once
    // back to the front (the overlay closes with 80).
    auto count = [this](int32_t index) {
        return std::count_if(window().edits.begin(), window().edits.end(),
                             [index](const auto& edit) { return edit.first == index; });
    };
    window().edits.clear();
    click(CPoint(200, kBandHeight + 20)); // the front's top strip
    ASSERT_TRUE(window().showsConfigMenu());
    EXPECT_EQ(count(kIndexShowRearPanel), 1);
    EXPECT_EQ(count(kIndexShowFrontPanel), 0);
    window().edits.clear();
    click(CPoint(20, kBandHeight + 300)); // the rear, below the overlay's strip
    EXPECT_FALSE(window().showsConfigMenu());
    EXPECT_EQ(count(kIndexShowFrontPanel), 1);
    EXPECT_EQ(count(kIndexShowRearPanel), 0);
    EXPECT_EQ(count(kTagConfigMenuClosed), 1);
}

TEST_F(PresetBarTest, ABSwitchShowsTheOtherSetupAndCopyFollowsTheActiveOne)
{
    binding().setParameter(kParamOutput, 0.9);
    EXPECT_EQ(window().shownName(), "Default *");
    click(OnBar::abSwitch);
    EXPECT_EQ(manager().currentRecord, &manager().setupB.current);
    EXPECT_EQ(window().controlAt(OnBar::abSwitch)->getValue(), 1.0);
    EXPECT_FALSE(window().controlAt<ABCopyPresetBarControl>(OnBar::abCopy)->isACurrent());
    EXPECT_EQ(window().shownName(), "Default"); // B is unmodified
    EXPECT_DOUBLE_EQ(binding().last(kParamOutput), 0.5);
    // Copy goes from the active setup (B) to the other.
    click(OnBar::abCopy);
    EXPECT_FLOAT_EQ(manager().setupA.current.values[kParamOutput], 0.5f);
    EXPECT_FALSE(manager().setupA.modified);
    click(OnBar::abSwitch);
    EXPECT_EQ(manager().currentRecord, &manager().setupA.current);
    EXPECT_EQ(window().controlAt(OnBar::abSwitch)->getValue(), 0.0);
    EXPECT_TRUE(window().controlAt<ABCopyPresetBarControl>(OnBar::abCopy)->isACurrent());
    // Exactly 0.5 selects B.
    window().bar().valueChanged(kTagABSwitch, 0.5);
    EXPECT_EQ(manager().currentRecord, &manager().setupB.current);
}

TEST_F(PresetBarTest, ModifiedNameIsMarkedAndDrawnInItsColour)
{
    binding().setParameter(kParamMix, 0.7);
    PresetBarNameControl* name = window().nameField();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->getName(), "Default *");
    EXPECT_TRUE(name->isModified());
    RecordingDrawContext context;
    name->draw(&context);
    ASSERT_EQ(context.of("text").size(), 1u);
    EXPECT_EQ(context.of("text")[0].text, "Default *");
    EXPECT_EQ(context.of("text")[0].font, makeZUBColour(0x643c3cff));
    // The host commits the current record as the reference.
    window().parameterChanged(kIndexCommitReference, 1.0);
    EXPECT_STREQ(name->getName(), "Default");
    EXPECT_FALSE(name->isModified());
    // Without a manager the field reads "Current".
    window().manager = nullptr;
    window().refreshPresetName();
    EXPECT_STREQ(name->getName(), "Current");
}

// --- Save ----------------------------------------------------------------------------------------

TEST_F(PresetBarTest, SaveWritesTheImageAndListsItUnderMyPresets)
{
    binding().setParameter(kParamDecay, 0.6);
    manager().hostBypass = 1;
    click(OnBar::save);
    ASSERT_EQ(window().dialogs.size(), 1u);
    const BarWindow::DialogRequest& request = window().dialogs[0];
    EXPECT_EQ(request.title, "Save preset");
    EXPECT_EQ(request.folder, ZUBPresetLibrary::userPresetFolder);
    EXPECT_EQ(request.defaultName, "Default.zub");
    EXPECT_EQ(request.filter, "ZUB Preset");
    EXPECT_EQ(request.extension, "zub");
    EXPECT_TRUE(window().hasOpenDialog());

    const std::string folder = ZUBPresetLibrary::userPresetFolder;
    window().answerDialog((folder + "/My Pad.zub").c_str());
    EXPECT_FALSE(window().hasOpenDialog());
    const Bytes written = readFile(folder + "/My Pad.zub");
    EXPECT_EQ(written.size(), 465u);
    EXPECT_EQ(written, imageOf(instance->current(), 1, 100));
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"My Pad.zub"})); // no temporary file left
    EXPECT_TRUE(listedUnderMyPresets("My Pad"));
    EXPECT_TRUE(messages.empty());

    // A name that already ends in ".zub" gets no second one; a cancel changes nothing.
    setName(*manager().currentRecord, "Pad.zub");
    click(OnBar::save);
    EXPECT_EQ(window().dialogs.back().defaultName, "Pad.zub");
    window().cancelDialog();
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"My Pad.zub"}));
}

TEST_F(PresetBarTest, ProposedNamesNeverLeaveTheChosenFolder)
{
    struct Case
    {
        const char* name;
        const char* proposed;
    };
    const std::string chosen = makeTempDir("chosen");
    const std::string parent = temporaryHome();
    const std::vector<std::string> parentBefore = filesIn(parent);
    for (const Case c :
         {Case{"../../evil", "______evil.zub"}, Case{"a/b", "a_b.zub"}, Case{"", "Preset.zub"},
          Case{"\x01\x1f\x7fx", "___x.zub"}, Case{".hidden", "_hidden.zub"}, Case{"..", "__.zub"},
          Case{"C:\\Pads\\x", "C:_Pads_x.zub"}, Case{"Pad.zub.zub", "Pad.zub"}, Case{"Caf\xC3", "Caf.zub"}}) {
        setName(*manager().currentRecord, c.name);
        click(OnBar::save);
        ASSERT_EQ(window().dialogs.back().defaultName, c.proposed) << c.name;
        // The user accepts the proposal in the chosen folder.
        window().answerDialog((chosen + "/" + window().dialogs.back().defaultName).c_str());
        EXPECT_EQ(readFile(chosen + "/" + c.proposed).size(), 465u) << c.name;
    }
    EXPECT_EQ(filesIn(parent), parentBefore);
    EXPECT_EQ(filesIn(chosen).size(), 9u);
    // A name cut inside a character shows and saves without the broken end.
    window().refreshPresetName();
    EXPECT_EQ(window().shownName(), "Caf");
    EXPECT_TRUE(messages.empty());
}

TEST_F(PresetBarTest, ANameWithoutExtensionOverAnExistingFileAsksAgain)
{
    const std::string folder = makeTempDir("presets");
    const std::string old = "the user's old preset";
    writeFile(folder + "/Warm.zub", old);
    setName(*manager().currentRecord, "Warm");

    // The dialog confirmed "Warm"; "Warm.zub" exists and nobody agreed to replace it.
    click(OnBar::save);
    window().answerDialog((folder + "/Warm").c_str());
    ASSERT_EQ(window().dialogs.size(), 2u);
    EXPECT_EQ(window().dialogs[1].folder, folder + "/");
    EXPECT_EQ(window().dialogs[1].defaultName, "Warm.zub");
    EXPECT_TRUE(window().hasOpenDialog());
    window().cancelDialog();
    EXPECT_EQ(readFile(folder + "/Warm.zub"), Bytes(old.begin(), old.end()));

    // Confirming the full name replaces it.
    click(OnBar::save);
    window().answerDialog((folder + "/Warm").c_str());
    window().answerDialog((folder + "/Warm.zub").c_str());
    EXPECT_EQ(readFile(folder + "/Warm.zub"), imageOf(instance->current(), 0, 100));
    EXPECT_EQ(window().dialogs.size(), 4u);

    // Without an existing file, "Cold" is written as "Cold.zub" at once.
    click(OnBar::save);
    window().answerDialog((folder + "/Cold").c_str());
    EXPECT_EQ(window().dialogs.size(), 5u);
    EXPECT_EQ(readFile(folder + "/Cold.zub").size(), 465u);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"Cold.zub", "Warm.zub"}));
}

TEST_F(PresetBarTest, AFailedWriteKeepsTheOldFileWholeAndTellsTheUser)
{
    using Step = zubwin32::FileWriteStep;
    struct Fault
    {
        Step step;
        int error;
    } fault{};
    zubwin32::setFileWriteFaultHook(
        [](void* context, Step step) {
            const Fault* f = static_cast<const Fault*>(context);
            return step == f->step ? f->error : 0;
        },
        &fault);
    // The hook goes with the fault it points at, before the fixture destroys the instance (whose
    // preset manager writes the settings then).
    struct HookRemoval
    {
        ~HookRemoval() { zubwin32::setFileWriteFaultHook(nullptr, nullptr); }
    } hookRemoval;
    const std::string folder = makeTempDir("presets");
    const std::string old = "the user's old preset, whole";
    for (const Fault f : {Fault{Step::create, EACCES}, Fault{Step::write, ENOSPC}, Fault{Step::sync, EIO},
                          Fault{Step::close, EIO}, Fault{Step::rename, EXDEV}}) {
        fault = f;
        writeFile(folder + "/Warm.zub", old);
        messages.clear();
        click(OnBar::save);
        window().answerDialog((folder + "/Warm.zub").c_str());
        EXPECT_EQ(readFile(folder + "/Warm.zub"), Bytes(old.begin(), old.end())) << int(f.step);
        EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"Warm.zub"})) << int(f.step);
        ASSERT_EQ(messages.size(), 1u) << int(f.step);
        EXPECT_EQ(messages[0].caption, "Save preset");
        EXPECT_NE(messages[0].text.find(folder + "/Warm.zub"), std::string::npos);
        EXPECT_NE(messages[0].text.find(std::strerror(f.error)), std::string::npos);
    }
}

TEST_F(PresetBarTest, AFullDiskKeepsTheOldFileWhole)
{
    const std::string folder = makeTempDir("presets");
    const std::string old = "the user's old preset, whole";
    writeFile(folder + "/Warm.zub", old);
    click(OnBar::save);
    // Files may grow to 100 bytes only: the 465-byte image hits the limit as on a full disk (the
    // limit holds for every user, root included).
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    window().answerDialog((folder + "/Warm.zub").c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(readFile(folder + "/Warm.zub"), Bytes(old.begin(), old.end()));
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"Warm.zub"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find(std::strerror(EFBIG)), std::string::npos);
}

// Saving over a preset that is a link writes the file the link names, and the link stays; a
// preset that exists keeps its permission bits, a new one gets 0666 less the umask.
TEST_F(PresetBarTest, SaveWritesThroughLinksAndKeepsPermissionBits)
{
    enum class Link
    {
        none,
        toAnotherFolder, // Warm.zub -> ../<synced>/Real.zub
        throughAnother,  // Warm.zub -> Chain.zub -> ../<synced>/Real.zub
    };
    struct Case
    {
        const char* what;
        Link link;
        mode_t oldMode; // of the file replaced; 0: there is none
        mode_t umask;
        mode_t newMode;
    };
    const Case cases[] = {
        {"a private preset", Link::none, 0600, 022, 0600},
        {"a group's preset", Link::none, 0640, 077, 0640},
        {"a read-only preset", Link::none, 0444, 022, 0444},
        {"a new preset", Link::none, 0, 022, 0644},
        {"a new preset, another umask", Link::none, 0, 027, 0640},
        {"a link to a preset elsewhere", Link::toAnotherFolder, 0600, 022, 0600},
        {"a link to a link", Link::throughAnother, 0640, 022, 0640},
    };
    for (const Case& c : cases) {
        const std::string presets = makeTempDir("presets"), synced = makeTempDir("synced");
        const std::string chosen = presets + "/Warm.zub";
        const std::string elsewhere = "../" + synced.substr(synced.rfind('/') + 1) + "/Real.zub";
        std::vector<std::string> presetFiles = {"Warm.zub"}, syncedFiles;
        std::string target = chosen;
        if (c.link != Link::none) {
            target = synced + "/Real.zub";
            syncedFiles = {"Real.zub"};
        }
        if (c.link == Link::toAnotherFolder) {
            ASSERT_EQ(symlink(elsewhere.c_str(), chosen.c_str()), 0);
        }
        if (c.link == Link::throughAnother) {
            ASSERT_EQ(symlink("Chain.zub", chosen.c_str()), 0);
            ASSERT_EQ(symlink(elsewhere.c_str(), (presets + "/Chain.zub").c_str()), 0);
            presetFiles = {"Chain.zub", "Warm.zub"};
        }
        if (c.oldMode != 0) {
            writeFile(target, "the old preset");
            ASSERT_EQ(chmod(target.c_str(), c.oldMode), 0);
        }
        char linkBefore[4096] = {};
        readlink(chosen.c_str(), linkBefore, sizeof linkBefore - 1);

        const mode_t savedUmask = umask(c.umask);
        messages.clear();
        click(OnBar::save);
        window().answerDialog(chosen.c_str());
        umask(savedUmask);

        EXPECT_TRUE(messages.empty()) << c.what;
        EXPECT_EQ(readFile(target), imageOf(instance->current(), 0, 100)) << c.what;
        struct stat info
        {
        };
        ASSERT_EQ(lstat(target.c_str(), &info), 0) << c.what;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.what;
        EXPECT_EQ(info.st_mode & 07777, c.newMode) << c.what;
        char linkAfter[4096] = {};
        readlink(chosen.c_str(), linkAfter, sizeof linkAfter - 1);
        EXPECT_STREQ(linkAfter, linkBefore) << c.what << ": a link stays the link it was";
        // No temporary file is left in either folder.
        EXPECT_EQ(filesIn(presets), presetFiles) << c.what;
        EXPECT_EQ(filesIn(synced), syncedFiles) << c.what;
    }
}

// A link that names nothing, or a file in a folder that cannot be written: the message box, and
// the link, the folder and the file stay as they were.
TEST_F(PresetBarTest, SaveThroughADanglingLinkOrIntoAFolderThatCannotBeWrittenChangesNothing)
{
    const std::string folder = makeTempDir("presets");
    const std::string locked = makeTempDir("locked");
    writeFile(locked + "/Real.zub", "the old preset");
    chmod(locked.c_str(), 0555);
    const bool rootWrites = access(locked.c_str(), W_OK) == 0; // root writes everywhere
    struct Case
    {
        const char* what;
        std::string link; // what Warm.zub links to
        int error;        // the failure the message tells
    };
    std::vector<Case> cases = {
        {"a dangling link", folder + "/Missing.zub", ENOENT},
        {"a link into a dangling folder", folder + "/gone/Real.zub", ENOENT},
        // No user can add a file to /proc, root included.
        {"a link to a file of the system", "/proc/version", ENOENT},
    };
    if (!rootWrites)
        cases.push_back({"a link into a read-only folder", locked + "/Real.zub", EACCES});
    const Bytes systemFile = readFile("/proc/version");
    for (const Case& c : cases) {
        const std::string chosen = folder + "/Warm.zub";
        ASSERT_EQ(symlink(c.link.c_str(), chosen.c_str()), 0) << c.what;
        messages.clear();
        click(OnBar::save);
        window().answerDialog(chosen.c_str());
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].caption, "Save preset") << c.what;
        EXPECT_NE(messages[0].text.find(std::strerror(c.error)), std::string::npos) << messages[0].text;
        char named[4096] = {};
        ASSERT_GT(readlink(chosen.c_str(), named, sizeof named - 1), 0) << c.what << ": the link stays";
        EXPECT_EQ(named, c.link) << c.what;
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"Warm.zub"}) << c.what;
        ASSERT_EQ(unlink(chosen.c_str()), 0);
    }
    EXPECT_EQ(filesIn(locked), std::vector<std::string>{"Real.zub"});
    EXPECT_EQ(readFile(locked + "/Real.zub"),
              Bytes({'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'p', 'r', 'e', 's', 'e', 't'}));
    EXPECT_EQ(readFile("/proc/version"), systemFile);
    chmod(locked.c_str(), 0755);
}

// A device, a FIFO or a socket where the preset would go (or a link to one) is never replaced by
// a file, nor written into: the message box tells it, and the node stays what it was. A file
// that is replaced keeps its group (a preset in a group's shared folder stays the group's).
TEST_F(PresetBarTest, SaveOverADeviceFifoOrSocketIsRefusedAndAFileKeepsItsGroup)
{
    using zubtest::NodeKind;
    const struct
    {
        const char* what;
        NodeKind kind;
        bool throughLink;
    } cases[] = {
        {"a device", NodeKind::device, false},          {"a FIFO", NodeKind::fifo, false},
        {"a socket", NodeKind::socket, false},          {"a link to a FIFO", NodeKind::fifo, true},
        {"a link to a device", NodeKind::device, true},
    };
    for (const auto& c : cases) {
        const std::string folder = makeTempDir("presets");
        const std::string chosen = folder + "/Warm.zub";
        const std::string node = c.throughLink ? folder + "/node" : chosen;
        if (zubtest::makeNode(c.kind, node) != 0) {
            ASSERT_EQ(c.kind, NodeKind::device) << c.what;
            continue; // only root makes device nodes
        }
        if (c.throughLink) {
            ASSERT_EQ(symlink("node", chosen.c_str()), 0);
        }
        const zubtest::NodeIdentity before = zubtest::identityOf(node);
        messages.clear();
        click(OnBar::save);
        window().answerDialog(chosen.c_str()); // a FIFO without a reader: waiting would hang here
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].caption, "Save preset") << c.what;
        EXPECT_NE(messages[0].text.find(chosen + "\n" + std::strerror(ENOTSUP)), std::string::npos)
            << messages[0].text;
        EXPECT_EQ(zubtest::identityOf(node), before) << c.what;
        EXPECT_EQ(filesIn(folder).size(), c.throughLink ? 2u : 1u) << c.what << ": no temporary file";
    }

    const gid_t group = zubtest::givableGroup();
    if (group == gid_t(-1))
        GTEST_SKIP() << "this process may give a file no group but its own";
    const std::string shared = makeTempDir("shared");
    writeFile(shared + "/Warm.zub", "the group's old preset");
    ASSERT_EQ(chown((shared + "/Warm.zub").c_str(), uid_t(-1), group), 0);
    ASSERT_EQ(chmod((shared + "/Warm.zub").c_str(), 0664), 0);
    messages.clear();
    click(OnBar::save);
    window().answerDialog((shared + "/Warm.zub").c_str());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(readFile(shared + "/Warm.zub"), imageOf(instance->current(), 0, 100));
    struct stat info
    {
    };
    ASSERT_EQ(stat((shared + "/Warm.zub").c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
}

TEST_F(PresetBarTest, PathsThatCannotBeWrittenAreRefusedWithAMessage)
{
    const std::string folder = makeTempDir("presets");
    writeFile(folder + "/afile", "not a folder");
    struct Case
    {
        std::string path;
        const char* says;
    };
    for (const Case& c : {
             Case{folder + "/afile/Warm.zub", std::strerror(ENOTDIR)},
             Case{"relative/Warm.zub", "not a full path"}, Case{folder + "/", "no file name"},
             Case{folder + "/" + std::string(1100, 'd') + "/Warm.zub", "too long"},
             Case{folder + "/" + std::string(252, 'n'), "too long"}, // with ".zub" 256 bytes
         }) {
        messages.clear();
        click(OnBar::save);
        window().answerDialog(c.path.c_str());
        ASSERT_EQ(messages.size(), 1u) << c.path;
        EXPECT_NE(messages[0].text.find(c.says), std::string::npos) << messages[0].text;
    }
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"afile"}));
    // 251 bytes and ".zub" are exactly the longest name a folder holds.
    click(OnBar::save);
    window().answerDialog((folder + "/" + std::string(251, 'n')).c_str());
    EXPECT_EQ(filesIn(folder).size(), 2u);
}

TEST_F(PresetBarTest, SaveClicksWaitForTheOpenDialogAndLateAnswersAreDropped)
{
    const std::string folder = makeTempDir("presets");
    click(OnBar::save);
    click(OnBar::save);
    EXPECT_EQ(window().dialogs.size(), 1u);

    // The window closes with the dialog open: it cancels it; nothing is written, and the next
    // opening saves normally.
    instance->reopen();
    EXPECT_FALSE(window().hasOpenDialog());
    click(OnBar::save);
    EXPECT_EQ(window().dialogs.size(), 2u);

    // The instance's manager went (the binding cleared the link): the answer is dropped.
    window().manager = nullptr;
    window().answerDialog((folder + "/Gone.zub").c_str());
    window().manager = instance->manager.get();
    // Another manager took the window meanwhile: dropped too.
    Binding otherBinding;
    ZUBPresetManager other(&otherBinding);
    click(OnBar::save);
    window().manager = &other;
    window().answerDialog((folder + "/Other.zub").c_str());
    window().manager = instance->manager.get();
    EXPECT_TRUE(filesIn(folder).empty());

    // A dialog that answers before its call returns works as well.
    window().answerAtOnce = std::optional<std::string>(folder + "/AtOnce.zub");
    click(OnBar::save);
    EXPECT_FALSE(window().hasOpenDialog());
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"AtOnce.zub"}));

    // A dialog that cannot be shown is reported, and the next click tries again.
    window().dialogsStart = false;
    click(OnBar::save);
    EXPECT_FALSE(window().hasOpenDialog());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Save preset");
    window().dialogsStart = true;
    click(OnBar::save);
    EXPECT_TRUE(window().hasOpenDialog());
    window().cancelDialog();
}

// --- Copy and Paste ----------------------------------------------------------------------------

TEST_F(PresetBarTest, CopyInOneInstancePasteInAnother)
{
    for (int32_t i = 0; i < kNumParameters; ++i)
        binding().setParameter(i, 0.1 * (i + 1));
    manager().hostBypass = 1;
    manager().zoomPercent = 150;
    click(OnBar::copy);
    const PresetRecord copied = manager().clipboardRecord;
    EXPECT_TRUE(isClipboardName(copied.name)) << copied.name;
    EXPECT_TRUE(messages.empty());

    Instance other;
    const int32_t undoCursor = other.manager->undoCursor;
    other.binding.sent.clear();
    other.click(OnBar::paste.x, OnBar::paste.y);
    const PresetRecord& pasted = other.current();
    EXPECT_STREQ(pasted.name, copied.name);
    for (int32_t i = 0; i < kNumParameters; ++i)
        EXPECT_FLOAT_EQ(pasted.values[i], copied.values[i]) << i;
    EXPECT_EQ(std::memcmp(other.manager->referenceRecord, &pasted, sizeof pasted), 0);
    EXPECT_FALSE(*other.manager->modifiedFlag);
    EXPECT_EQ(other.manager->entry, -1);
    EXPECT_EQ(other.manager->hostBypass, 0); // bypass and zoom of the image are not taken
    EXPECT_EQ(other.manager->zoomPercent, 100);
    EXPECT_EQ(other.manager->undoCursor, undoCursor); // no undo step of its own
    EXPECT_EQ(other.binding.sentIndexes(), (std::vector<int32_t>{58, 0, 1, 2, 3, 4, 5, 6, 7, 59}));
    EXPECT_EQ(other.window.shownName(), copied.name); // without " *"
}

TEST_F(PresetBarTest, PasteTakesWhatAnotherProcessCopied)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another process with its own instance and window: its Copy is all that crosses over.
        Instance copier;
        copier.binding.setParameter(kParamDecay, 0.875);
        copier.click(OnBar::copy.x, OnBar::copy.y);
        _exit(copier.manager->clipboardRecord.values[kParamDecay] == 0.875f ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    click(OnBar::paste);
    EXPECT_FLOAT_EQ(instance->current().values[kParamDecay], 0.875f);
    EXPECT_EQ(std::string(instance->current().name).rfind("clipboard ", 0), 0u);
}

TEST_F(PresetBarTest, BadClipboardValuesChangeNothing)
{
    PresetRecord source{};
    setName(source, "Pasted");
    for (int32_t i = 0; i < kNumParameters; ++i)
        source.values[i] = 0.125f * i;
    const Bytes good = imageOf(source, 1, 200);
    // Every 32-bit field of the image in the other byte order.
    Bytes reversed = good;
    auto flip = [&reversed](size_t at) { std::reverse(reversed.begin() + at, reversed.begin() + at + 4); };
    flip(0);
    for (size_t at = 5; at < 41; at += 4)
        flip(at);
    for (size_t chunk = 41; chunk < reversed.size(); chunk += chunk == 41 ? 168 : 32) {
        flip(chunk);
        flip(chunk + 4);
        flip(chunk + 8);
        if (chunk > 41) {
            flip(chunk + 12);
            flip(chunk + 24);
        }
    }
    auto with = [&good](size_t at, std::vector<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    auto withFloat = [&good](size_t at, float value) {
        Bytes b = good;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    Bytes noName(good.begin(), good.begin() + 41);
    noName.insert(noName.end(), good.begin() + 209, good.end());
    noName[13] = 8;
    Bytes padded = good;
    padded.resize(4097, 0);

    struct Case
    {
        const char* what;
        Bytes value;
        bool taken;
    };
    const Case cases[] = {
        {"4 bytes", Bytes(good.begin(), good.begin() + 4), false},
        {"another magic", with(0, {1, 2, 3, 4}), false},
        {"version 35", with(4, {35}), false},
        {"40 bytes", Bytes(good.begin(), good.begin() + 40), false},
        {"Decay 1.5", withFloat(209 + 2 * 32 + 24, 1.5f), false},
        {"Output -0.5", withFloat(209 + 24, -0.5f), false},
        {"no name chunk", noName, false},
        {"seven values", Bytes(good.begin(), good.end() - 32), false},
        {"over 4 KiB", padded, false},
        {"reversed magic", reversed, true},
        {"the image as written", good, true},
    };
    for (const Case& c : cases) {
        PresetRecord before = *manager().currentRecord;
        setName(before, "Before");
        *manager().currentRecord = before;
        manager().entry = 3;
        binding().sent.clear();
        storeClipboard(c.value);
        click(OnBar::paste);
        if (c.taken) {
            EXPECT_STREQ(instance->current().name, "Pasted") << c.what;
            EXPECT_FLOAT_EQ(instance->current().values[7], 0.875f) << c.what;
            EXPECT_EQ(manager().entry, -1) << c.what;
            EXPECT_EQ(manager().hostBypass, 0) << c.what;
        } else {
            EXPECT_EQ(std::memcmp(manager().currentRecord, &before, sizeof before), 0) << c.what;
            EXPECT_TRUE(binding().sent.empty()) << c.what;
            EXPECT_EQ(manager().entry, 3) << c.what;
        }
        EXPECT_EQ(window().shownName(), instance->current().name) << c.what;
    }
}

TEST_F(PresetBarTest, ACopyThatCannotBeStoredIsReported)
{
    // The registry store's folder is a file: nothing can be stored.
    const std::string blocked = makeTempDir("blocked") + "/file";
    writeFile(blocked, "x");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    click(OnBar::copy);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Copy preset");
}

// --- Overlays ------------------------------------------------------------------------------------

TEST_F(PresetBarTest, OverlaysToggleWithTheirNoticesAndHoldHostResizes)
{
    BarWindow& w = window();
    auto notices = [&w]() {
        std::vector<int32_t> indexes;
        for (const auto& edit : w.edits)
            indexes.push_back(edit.first);
        w.edits.clear();
        return indexes;
    };
    click(OnBar::name);
    EXPECT_TRUE(w.showsBrowser());
    EXPECT_EQ(w.nameField()->getValue(), 1.0);
    EXPECT_EQ(notices(), (std::vector<int32_t>{77}));
    EXPECT_EQ(w.resizing, (std::vector<bool>{true}));

    // The configuration button closes the browser first.
    click(OnBar::config);
    EXPECT_FALSE(w.showsBrowser());
    EXPECT_TRUE(w.showsConfigMenu());
    EXPECT_EQ(w.controlAt(OnBar::config)->getValue(), 1.0);
    EXPECT_EQ(w.nameField()->getValue(), 0.0);
    EXPECT_EQ(notices(), (std::vector<int32_t>{78, 79}));

    // The name field closes the configuration overlay and opens the browser.
    click(OnBar::name);
    EXPECT_TRUE(w.showsBrowser());
    EXPECT_FALSE(w.showsConfigMenu());
    EXPECT_EQ(notices(), (std::vector<int32_t>{82, 80, 77}));

    // A blank part of the bar closes whatever is open and opens nothing.
    click(OnBar::blankTop);
    EXPECT_FALSE(w.showsBrowser());
    EXPECT_FALSE(w.showsConfigMenu());
    EXPECT_EQ(notices(), (std::vector<int32_t>{78}));
    EXPECT_FALSE(w.isHoldingSizeRequests());
    EXPECT_EQ(w.resizing.back(), false);

    // The rear panel brings the configuration overlay; the front panel from the panel closes it.
    w.parameterChanged(kIndexShowRearPanel, 1.0);
    EXPECT_TRUE(w.showsConfigMenu());
    EXPECT_EQ(notices(), (std::vector<int32_t>{79}));
    w.parameterChanged(kIndexShowRearPanel, 1.0); // already open: shown again
    EXPECT_TRUE(w.showsConfigMenu());
    EXPECT_EQ(notices(), (std::vector<int32_t>{79}));
    EXPECT_TRUE(w.isHoldingSizeRequests());
    // The 82 that closes it is everyone's already: only the overlay's own notice follows.
    w.parameterChanged(kIndexShowFrontPanel, 1.0);
    EXPECT_FALSE(w.showsConfigMenu());
    EXPECT_EQ(notices(), (std::vector<int32_t>{80}));
    EXPECT_FALSE(w.isHoldingSizeRequests());
}

TEST_F(PresetBarTest, ClosingWithAnOverlayOpenEndsTheHoldAndReopensClean)
{
    BarWindow& w = window();
    click(OnBar::name);
    ASSERT_TRUE(w.isHoldingSizeRequests());
    instance->reopen();
    EXPECT_EQ(w.resizing, (std::vector<bool>{true, false}));
    EXPECT_FALSE(w.isHoldingSizeRequests());
    EXPECT_FALSE(w.showsBrowser());
    click(OnBar::name);
    EXPECT_TRUE(w.showsBrowser());
    EXPECT_EQ(w.resizing.back(), true);
}

// --- Zoom --------------------------------------------------------------------------------------

TEST_F(PresetBarTest, ZoomByPopupWheelAndDoubleClick)
{
    BarWindow& w = window();
    w.idle(); // the first tick applies the stored zoom
    ASSERT_EQ(w.zoomRequests, (std::vector<double>{1.0}));
    PresetBarScaleOptionMenuHandler* popup =
        w.controlAt<PresetBarScaleOptionMenuHandler>(OnBar::zoomPopupOwner);
    ASSERT_NE(popup, nullptr);
    // Taken while nothing covers it: the open list's catchers lie over the whole bar.
    PresetBarScaleMenuButton* const zoomButton = w.controlAt<PresetBarScaleMenuButton>(OnBar::zoom);
    ASSERT_NE(zoomButton, nullptr);

    // The pop-up shows under the bar: its entry i lies at window y 58 + 20 i to 78 + 20 i.
    click(OnBar::zoom);
    ASSERT_TRUE(popup->isOpen());
    EXPECT_EQ(popup->getPopupContainer()->getViewSize(), (ZUBRect{1, 54, 201, 282}));
    EXPECT_EQ(zoomButton->getValue(), 1.0);
    click(CPoint(50, 58 + 4 * 20 + 10)); // "150%"
    EXPECT_FALSE(popup->isOpen());
    EXPECT_DOUBLE_EQ(w.zoomRequests.back(), 1.5);
    EXPECT_EQ(w.windowWidth(), 652);
    EXPECT_EQ(w.windowHeight(), 568);
    EXPECT_STREQ(zoomButton->getLabel(), "150%");
    EXPECT_EQ(manager().zoomPercent, 150);
    EXPECT_EQ(zoomButton->getValue(), 0.0);

    // "Increase 5%" keeps the list open; "Close" closes it without a change.
    click(OnBar::zoom);
    click(CPoint(50, 58 + 8 * 20 + 10));
    EXPECT_TRUE(popup->isOpen());
    EXPECT_NEAR(w.zoomRequests.back(), 1.55, 1e-9);
    const size_t requests = w.zoomRequests.size();
    click(CPoint(50, 58 + 10 * 20 + 10));
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(w.zoomRequests.size(), requests);

    // A double click gives 100 %.
    w.window()->doubleClick(CPoint(OnBar::zoom.x * w.effectiveZoom, OnBar::zoom.y * w.effectiveZoom));
    EXPECT_DOUBLE_EQ(w.zoomRequests.back(), 1.0);
    EXPECT_STREQ(zoomButton->getLabel(), "100%");

    // One wheel notch: 105 %, stored for the instance and in setting 47.
    w.window()->wheel(CPoint(OnBar::zoom.x, OnBar::zoom.y), 1.0f);
    EXPECT_NEAR(w.zoomRequests.back(), 1.05, 1e-9);
    EXPECT_EQ(w.windowWidth(), 456);
    EXPECT_EQ(w.windowHeight(), 397);
    EXPECT_STREQ(zoomButton->getLabel(), "105%");
    EXPECT_EQ(manager().zoomPercent, 105);
    double stored = 0.0;
    readRegistrySetting(kSettingZoom, &stored);
    EXPECT_NEAR(stored, 0.105, 1e-6);

    // "Decrease 5%" at 70 % stays at 70 %.
    w.setZoom(0.7);
    manager().setZoomFactor(0.7);
    w.refreshZoomLabels();
    zoomButton->setZoom(0.7);
    click(OnBar::zoom);
    ASSERT_TRUE(popup->isOpen());
    click(CPoint(50, 58 + 9 * 20 + 10));
    EXPECT_NEAR(w.zoomRequests.back(), 0.7, 1e-9);
}

// The clipboard value Copy writes ("MemoA"); empty when there is none.
Bytes storedClipboard()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    DWORD size = 0;
    Bytes bytes;
    if (RegQueryValueExW(key, kClipboardValueName, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        bytes.resize(size);
        if (RegQueryValueExW(key, kClipboardValueName, nullptr, nullptr, bytes.data(), &size) !=
            ERROR_SUCCESS)
            bytes.clear();
    }
    RegCloseKey(key);
    return bytes;
}

// With the zoom list open, a click anywhere outside it closes it and does only what a click on the
// panel does: no control under the click acts (no dialog, no overlay, no preset, no zoom, no
// clipboard), whatever the zoom. The zoom corner too: a click on it, and a drag from it, only
// close the list.
TEST_F(PresetBarTest, AClickOutsideTheZoomListClosesItAndDoesNothingElse)
{
    BarWindow& w = window();
    PresetBarScaleOptionMenuHandler* popup =
        w.controlAt<PresetBarScaleOptionMenuHandler>(OnBar::zoomPopupOwner);
    ASSERT_NE(popup, nullptr);
    // What a click did: the edits and notices it sent, and whatever else changed.
    struct Effects
    {
        std::vector<std::pair<int32_t, double>> edits;
        size_t dialogs = 0, zooms = 0, sent = 0, messages = 0;
        bool browser = false, config = false, presets = false, clipboard = false;
        bool operator==(const Effects&) const = default;
    };
    const auto state = [this] {
        void* image = nullptr;
        const int32_t size = manager().writeHostState(&image);
        Bytes bytes(static_cast<uint8_t*>(image), static_cast<uint8_t*>(image) + size);
        for (const int32_t n :
             {manager().group, manager().folder, manager().entry, manager().undoCursor, manager().undoNewest,
              int32_t(manager().currentRecord == &manager().setupA.current)})
            bytes.push_back(uint8_t(n));
        return bytes;
    };
    // Opens the list, does what the user does (by default a click at a window point of the
    // unzoomed layout), answers what changed.
    const auto clickWithTheListOpen = [&](const CPoint& at, const char* what,
                                          const std::function<void()>& act = nullptr) {
        click(OnBar::zoom);
        EXPECT_TRUE(popup->isOpen()) << what;
        w.edits.clear();
        const size_t dialogs = w.dialogs.size(), zooms = w.zoomRequests.size(), sent = binding().sent.size(),
                     shown = messages.size();
        const Bytes before = state(), clipboard = storedClipboard();
        if (act)
            act();
        else
            click(at);
        EXPECT_FALSE(popup->isOpen()) << what;
        EXPECT_FALSE(w.isAttached(popup->getCatcherContainer())) << what;
        Effects e{w.edits,
                  w.dialogs.size() - dialogs,
                  w.zoomRequests.size() - zooms,
                  binding().sent.size() - sent,
                  messages.size() - shown,
                  w.showsBrowser(),
                  w.showsConfigMenu(),
                  state() != before,
                  storedClipboard() != clipboard};
        // Whatever a click opened is closed again for the next one.
        if (w.hasOpenDialog())
            w.cancelDialog();
        if (e.browser || e.config)
            click(OnBar::blankTop);
        return e;
    };
    for (const double zoom : {1.0, 4.0}) {
        manager().setZoomFactor(zoom);
        w.onIdle();
        ASSERT_NEAR(w.effectiveZoom, zoom, 1e-9);
        const Effects panel = clickWithTheListOpen(CPoint(300, 300), "the panel");
        ASSERT_FALSE(panel.browser);
        ASSERT_EQ(panel.dialogs, 0u);
        const struct
        {
            const char* what;
            CPoint at;
        } controls[] = {{"zoom", OnBar::zoom},
                        {"pop-up owner", OnBar::zoomPopupOwner},
                        {"previous/next", OnBar::nudge},
                        {"name", OnBar::name},
                        {"top blank", OnBar::blankTop},
                        {"configuration", OnBar::config},
                        {"Save", OnBar::save},
                        {"Copy", OnBar::copy},
                        {"Paste", OnBar::paste},
                        {"A/B", OnBar::abSwitch},
                        {"A/B copy", OnBar::abCopy},
                        {"undo/redo", OnBar::undoRedo},
                        {"bottom blank", OnBar::blankBottom},
                        {"zoom corner, its middle", OnBar::corner},
                        {"zoom corner, up left", OnBar::corner + CPoint(-6, -6)},
                        {"zoom corner, up right", OnBar::corner + CPoint(6, -6)},
                        {"zoom corner, down left", OnBar::corner + CPoint(-6, 6)},
                        {"zoom corner, down right", OnBar::corner + CPoint(6, 6)}};
        for (const auto& [what, at] : controls) {
            const Effects bar = clickWithTheListOpen(at, what);
            EXPECT_TRUE(bar == panel)
                << what << " at " << zoom << ": " << bar.edits.size() << " edits, " << bar.dialogs
                << " dialogs, browser " << bar.browser << ", configuration " << bar.config << ", presets "
                << bar.presets << ", zooms " << bar.zooms << ", clipboard " << bar.clipboard
                << ", values sent " << bar.sent;
        }
        // A drag from the corner's middle, outwards, with the pointer resting there first.
        const Effects drag = clickWithTheListOpen(OnBar::corner, "a drag from the zoom corner", [&] {
            VSTGUI::HeadlessWindow* win = w.window();
            const double z = w.effectiveZoom;
            const CPoint start(OnBar::corner.x * z, OnBar::corner.y * z);
            win->mouseMoved(start);
            w.onIdle();
            win->mouseDown(start);
            w.onIdle();
            for (const double outwards : {20.0, 60.0}) {
                win->mouseMoved(start + CPoint(outwards, outwards), VSTGUI::kLButton);
                w.onIdle();
                w.onIdle();
            }
            win->mouseUp(start + CPoint(60, 60));
            w.onIdle();
        });
        EXPECT_TRUE(drag == panel) << "a drag from the zoom corner at " << zoom << ": zooms " << drag.zooms
                                   << ", " << drag.edits.size() << " edits";
        EXPECT_EQ(w.windowWidth(), int32_t(std::lround(BarWindow::kPanelWidth * zoom)));
    }
}

// What goes on the window while the zoom list is open (the configuration overlay that the rear
// panel brings, the bar laid out anew) goes under the list: a click outside it still only closes
// it.
TEST_F(PresetBarTest, TheZoomListStaysAboveWhatTheWindowShowsAfterIt)
{
    BarWindow& w = window();
    PresetBarScaleOptionMenuHandler* popup =
        w.controlAt<PresetBarScaleOptionMenuHandler>(OnBar::zoomPopupOwner);
    ASSERT_NE(popup, nullptr);
    const struct
    {
        const char* what;
        std::function<void()> meanwhile;
        CPoint at; // over what came
    } cases[] = {
        {"the rear panel's configuration overlay (its switch strip)",
         [&w] { w.parameterChanged(kIndexShowRearPanel, 1.0); }, CPoint(300, 66)},
        {"the bar laid out anew", [&w] { w.resize(BarWindow::kPanelWidth, BarWindow::kPanelHeight); },
         OnBar::save},
    };
    for (const auto& c : cases) {
        click(OnBar::zoom);
        ASSERT_TRUE(popup->isOpen()) << c.what;
        c.meanwhile();
        const bool config = w.showsConfigMenu();
        const size_t dialogs = w.dialogs.size();
        w.edits.clear();
        click(c.at);
        EXPECT_FALSE(popup->isOpen()) << c.what;
        EXPECT_EQ(w.dialogs.size(), dialogs) << c.what;
        EXPECT_EQ(w.showsConfigMenu(), config) << c.what;
        EXPECT_TRUE(w.edits.empty()) << c.what;
        if (config)
            w.parameterChanged(kIndexShowFrontPanel, 1.0);
    }
}

TEST_F(PresetBarTest, ZoomReportsWithoutAUserChangeAreIgnored)
{
    BarWindow& w = window();
    // The corner, met while the pointer was over it, once its overlay went with the pointer.
    w.mouse = ZUBPoint{OnBar::corner.x, OnBar::corner.y - 52};
    w.idle();
    auto* corner = w.controlAt<PresetBarScaleCornerControl>(OnBar::corner);
    ASSERT_NE(corner, nullptr);
    w.mouse = ZUBPoint{10, 100};
    w.idle();
    ASSERT_FALSE(w.showsCorner());
    const size_t requests = w.zoomRequests.size();
    w.bar().valueChanged(kTagZoomControl, 1.0); // the button's own click, the list's report
    corner->setZoom(2.0);
    w.bar().valueChanged(kTagZoomControl, 1.0); // the corner while its overlay is detached
    EXPECT_EQ(w.zoomRequests.size(), requests);
}

TEST_F(PresetBarTest, CornerDragFollowsThePointer)
{
    BarWindow& w = window();
    const ZUBPoint corner{425, 317}; // panel coordinates, inside (415, 307, 435, 327)
    w.buttons = 0;
    w.mouse = corner;
    w.idle();
    EXPECT_TRUE(w.showsCorner());
    // Each drag: press over the corner, one move, release. Returns the zoom the drag began at.
    auto press = [&w, corner]() {
        w.buttons = 0;
        w.mouse = corner;
        w.idle();
        w.idle();
        w.buttons = kZUBLeftButton;
        w.leftPressed(corner); // as the window tells the bar of a press
        w.idle();
        return w.effectiveZoom;
    };
    struct Case
    {
        const char* what;
        double fx, fy; // the window position against the start, per axis
        double factor; // the zoom over the start zoom
    };
    for (const Case c : {Case{"10 % right", 1.1, 1.0, 1.102}, Case{"10 % up", 1.0, 0.9, 0.91},
                         Case{"a little right, more down", 1.05, 1.2, 1.204},
                         Case{"far beyond", 100.0, 1.0, 1000.0}, Case{"far back", 0.01, 1.0, 0.0}}) {
        const double z = press();
        // Pointer positions that give these factors: x0 = z x, y0 = z y + 52 at the start.
        const double x0 = z * corner.x, y0 = z * corner.y + 52;
        const size_t requests = w.zoomRequests.size();
        w.mouse = ZUBPoint{c.fx * x0 / z, (c.fy * y0 - 52) / z};
        w.idle();
        const double expected = std::clamp(c.factor * z, 0.7, 4.0);
        ASSERT_EQ(w.zoomRequests.size(), requests + 1) << c.what << ": the drag zooms the window";
        EXPECT_NEAR(w.zoomRequests.back(), expected, 1e-9) << c.what;
        EXPECT_NEAR(w.controlAt<PresetBarScaleCornerControl>(OnBar::corner)->getZoom(), expected, 1e-9)
            << c.what;
    }
    EXPECT_EQ(manager().zoomPercent, 70);

    // Release: the drag ends, the pointer zooms no more; away from the corner the overlay goes.
    w.buttons = 0;
    w.idle();
    const size_t requests = w.zoomRequests.size();
    w.mouse = ZUBPoint{10, 100};
    w.idle();
    EXPECT_EQ(w.zoomRequests.size(), requests);
    EXPECT_FALSE(w.showsCorner());

    // No corner while an overlay is open.
    w.bar().valueChanged(kTagPresetName, 1.0);
    w.mouse = corner;
    w.idle();
    EXPECT_FALSE(w.showsCorner());
}

// The user drags the Output knob down and to the right, across the zoom corner and beyond, as
// the window's own input and idle ticks show it: the knob follows the pointer, the window keeps
// its size. A press over the corner then still zooms.
TEST_F(PresetBarTest, AKnobDragAcrossTheCornerZoomsNothing)
{
    BarWindow& w = window();
    w.onIdle();
    const size_t requests = w.zoomRequests.size();
    VSTGUI::HeadlessWindow* win = w.window();
    const CPoint knob(358, 252 + 52), corner(OnBar::corner);
    const auto outputEdits = [&w] {
        return std::count_if(w.edits.begin(), w.edits.end(),
                             [](const std::pair<int32_t, double>& e) { return e.first == kParamOutput; });
    };
    win->mouseMoved(knob);
    w.onIdle();
    win->mouseDown(knob);
    w.onIdle();
    for (const CPoint at : {CPoint(400, 340), corner, CPoint(corner.x + 2, corner.y + 2), CPoint(500, 420)}) {
        win->mouseMoved(at, VSTGUI::kLButton);
        w.onIdle();
        w.onIdle();
    }
    win->mouseUp(CPoint(500, 420));
    w.onIdle();
    EXPECT_EQ(w.zoomRequests.size(), requests) << "no zoom";
    EXPECT_EQ(w.windowWidth(), 435);
    EXPECT_EQ(w.windowHeight(), 379);
    EXPECT_GE(outputEdits(), 5) << "the knob followed the drag";

    win->mouseMoved(corner);
    w.onIdle();
    win->mouseDown(corner);
    w.onIdle();
    win->mouseMoved(CPoint(corner.x * 1.1, corner.y), VSTGUI::kLButton);
    w.onIdle();
    win->mouseUp(CPoint(corner.x * 1.1, corner.y));
    ASSERT_EQ(w.zoomRequests.size(), requests + 1) << "a press over the corner zooms";
    EXPECT_NEAR(w.zoomRequests.back(), 1.102, 1e-9);
}

// Whether a drag zooms is judged by where its press was, not by where the next idle tick finds
// the pointer: a quick hand (or a tablet) moves on before the tick.
TEST_F(PresetBarTest, TheCornerJudgesAPressByWhereItWasNotByTheNextTick)
{
    BarWindow& w = window();
    w.onIdle();
    VSTGUI::HeadlessWindow* win = w.window();
    const CPoint corner(OnBar::corner), beside(400, 340), away(corner.x * 1.1, corner.y);
    const size_t requests = w.zoomRequests.size();

    // Pressed beside the corner, over it by the next tick: a drag from elsewhere.
    win->mouseMoved(beside);
    w.onIdle();
    win->mouseDown(beside);
    win->mouseMoved(corner, VSTGUI::kLButton);
    w.onIdle();
    win->mouseMoved(away, VSTGUI::kLButton);
    w.onIdle();
    w.onIdle();
    win->mouseUp(away);
    w.onIdle();
    EXPECT_EQ(w.zoomRequests.size(), requests) << "a press beside the corner zooms nothing";

    // Pressed on the corner, away from it by the next tick: the drag starts where the press was.
    win->mouseMoved(corner);
    w.onIdle();
    win->mouseDown(corner);
    win->mouseMoved(away, VSTGUI::kLButton);
    w.onIdle();
    w.onIdle();
    win->mouseUp(away);
    w.onIdle();
    ASSERT_EQ(w.zoomRequests.size(), requests + 1) << "a press on the corner zooms";
    EXPECT_NEAR(w.zoomRequests.back(), 1.102, 1e-9);
}

TEST_F(PresetBarTest, TheStoredZoomComesBackAfterAReopenAndInANewInstance)
{
    BarWindow& w = window();
    w.idle();
    w.window()->wheel(CPoint(OnBar::zoom.x, OnBar::zoom.y), 1.0f);
    ASSERT_EQ(manager().zoomPercent, 105);
    // The window opens at its zoom, with its label; the first tick changes nothing.
    auto opensAt105 = [](BarWindow& window, const char* what) {
        ASSERT_FALSE(window.zoomRequests.empty()) << what;
        EXPECT_NEAR(window.zoomRequests.back(), 1.05, 1e-9) << what;
        EXPECT_EQ(window.windowWidth(), 456) << what;
        EXPECT_EQ(window.windowHeight(), 397) << what;
        EXPECT_STREQ(window.controlAt<PresetBarScaleMenuButton>(OnBar::zoom)->getLabel(), "105%") << what;
        const size_t requests = window.zoomRequests.size();
        window.onIdle();
        EXPECT_EQ(window.zoomRequests.size(), requests) << what;
        EXPECT_EQ(window.windowHeight(), 397) << what;
    };
    w.zoomRequests.clear();
    instance->reopen();
    opensAt105(w, "reopened");

    Instance next;
    EXPECT_EQ(next.manager->zoomPercent, 105);
    opensAt105(next.window, "a new instance");
}

// --- Life over many openings ---------------------------------------------------------------------

TEST_F(PresetBarTest, OpenAndCloseCyclesWithOverlaysPopupsAndDialogs)
{
    BarWindow& w = window();
    for (int cycle = 0; cycle < 24; ++cycle) {
        switch (cycle % 4) {
        case 0:
            click(OnBar::name);
            break;
        case 1:
            click(OnBar::zoom); // the zoom pop-up open
            break;
        case 2:
            click(OnBar::save); // a save dialog open
            break;
        default:
            w.mouse = ZUBPoint{OnBar::corner.x, OnBar::corner.y - 52};
            w.idle(); // the corner attached
            w.mouse.reset();
            break;
        }
        w.close();
        // The bar and the zoom pop-up deleted every container wrapper they asked for.
        ASSERT_EQ(w.getTracker().getContainerCount(), 0u) << cycle;
        ASSERT_EQ(VSTGUI::Headless::heldFileSelectionCount(), 0u) << "the close cancelled the dialog";
        ASSERT_FALSE(w.isHoldingSizeRequests());
        w.manager = instance->manager.get();
        ASSERT_TRUE(w.open());
    }
    // Everything works after the last reopening, Save included.
    click(OnBar::copy);
    click(OnBar::paste);
    EXPECT_EQ(std::string(instance->current().name).rfind("clipboard ", 0), 0u);
    const size_t dialogs = w.dialogs.size();
    click(OnBar::save);
    EXPECT_EQ(w.dialogs.size(), dialogs + 1);
    EXPECT_TRUE(w.hasOpenDialog());
    w.cancelDialog();
}

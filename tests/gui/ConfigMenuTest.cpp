// The configuration menu in a headless preset-bar window with the product panel under it and a
// real preset manager: its rows, the notices of opening and closing, "Plugin settings" and
// "Global settings" with the panel's faces, the hints choice across windows and loads, the
// version row of each plug-in format, and "Open" with every kind of "ManualPath" (the shell and
// the message boxes caught by the stand-in's hooks), set by the documented command too; the
// window's three openers (the web button, the manual, the user preset folder) without an opener
// installed.

#include "BarInstance.h"
#include "BrowserTestSupport.h"
#include "PresetBarConfigMenu.h"
#include "RecordingDrawContext.h"
#include "ZUBConfigMenuControls.h"
#include "ZUBGuiGlobals.h"
#include "ZUBHarpenfoldEditor.h"
#include "ZUBHorizontalSwitch.h"
#include "ZUBIndexSpace.h"
#include "ZUBPluginVersion.h"
#include "ZUBSettings.h"
#include "ZUBUserManual.h"
#include "ZUBWin32.h"
#include "ZUBWin32Hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zubtest;
using VSTGUI::CPoint;

namespace {

// The menu's parts in window pixels at 100 % (the overlay starts 52 pixels down).
constexpr CPoint kGlobalSettingsAt(110, 67), kPluginSettingsAt(325, 67), kOpenAt(318, 117),
    kManualLabelAt(100, 117), kHideAt(268, 165), kShowAt(368, 165), kVersionTextAt(318, 213),
    kVersionLabelAt(100, 213), kBelowRowsAt(200, 300), kBetweenRowsAt(200, 140), kFrontLabelStripAt(200, 70),
    kRearPanelAt(30, 340), kWebButtonAt(217, 252);

struct Message
{
    std::string text, caption;
    bool operator==(const Message&) const = default;
};

std::u16string utf16(const std::string& text)
{
    std::u16string wide(text.size() + 1, u'\0');
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), int(wide.size()));
    wide.resize(units > 0 ? size_t(units - 1) : 0);
    return wide;
}

// Stores "ManualPath" as the registry would hold it: type and bytes as given.
void storeManualPath(DWORD type, const void* data, size_t bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExW(key, kManualPathValueName, 0, type, static_cast<const BYTE*>(data), DWORD(bytes)),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

void storeManualText(const std::string& path)
{
    const std::u16string wide = utf16(path);
    storeManualPath(REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
}

class ConfigMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = useTemporaryHome();
        gZoomPercent = 100;
        gHintsEnabled = 1;
        zubwin32::setMessageBoxHandler(
            [](void* self, const char* text, const char* caption, uint32_t) {
                static_cast<ConfigMenu*>(self)->messages.push_back(Message{text, caption});
                return IDOK;
            },
            this);
        zubwin32::setShellHandler(
            [](void* self, const char* verb, const char* file) -> intptr_t {
                auto* test = static_cast<ConfigMenu*>(self);
                test->shellCalls.push_back(std::string(verb) + " " + file);
                return test->shellResult;
            },
            this);
        instance = std::make_unique<Instance>();
    }
    void TearDown() override
    {
        instance.reset();
        zubwin32::setMessageBoxHandler(nullptr, nullptr);
        zubwin32::setShellHandler(nullptr, nullptr);
        setPluginFormat(ZUBPluginFormat::vst3);
        gHintsEnabled = 1;
    }

    void click(const CPoint& at) { instance->click(at.x, at.y); }
    void openMenu()
    {
        if (!window().showsConfigMenu())
            click(kConfigButtonAt);
        ASSERT_TRUE(window().showsConfigMenu());
    }
    std::vector<int32_t> notices() { return takeNotices(window()); }
    BarWindow& window() { return instance->window; }
    PresetBarConfigMenu& menu() { return *window().getConfigMenu(); }
    int32_t panelState() { return static_cast<ZUBHarpenfoldEditor*>(window().getEditor())->getPanelState(); }

    std::string home;
    std::vector<Message> messages;
    std::vector<std::string> shellCalls;
    intptr_t shellResult = 42;
    std::unique_ptr<Instance> instance;
};

} // namespace

TEST_F(ConfigMenu, RowsAndTheirParts)
{
    const PresetBarConfigMenu::Layout& l = menu().getLayout();
    EXPECT_EQ(l.overlay, (ZUBRect{0, 52, 435, 379}));
    EXPECT_EQ(l.strip, (ZUBRect{0, 52, 435, 81}));
    struct Case
    {
        ZUBBaseControl* control;
        ZUBRect rect;
        int32_t tag;
    };
    for (const Case& c : {Case{menu().getGroupSwitch(), {0, 1, 435, 29}, 50},
                          Case{menu().getManualButton(), {17.5, 51, 417.5, 79}, 43},
                          Case{menu().getHintsSwitch(), {17.5, 99, 417.5, 127}, 45},
                          Case{menu().getVersionRow(), {17.5, 147, 417.5, 175}, 51},
                          Case{menu().getExitArea(), {0, 176, 435, 327}, 51}}) {
        ASSERT_NE(c.control, nullptr) << c.tag;
        EXPECT_EQ(c.control->getViewRect(), c.rect) << c.tag;
        EXPECT_EQ(c.control->getTag(), c.tag);
        EXPECT_NE(c.control->getPeer(), nullptr) << c.tag;
    }
    EXPECT_EQ(menu().getGroupSwitch()->getLabelRect(0), (ZUBRect{4, 5, 217, 25}));
    EXPECT_EQ(menu().getGroupSwitch()->getLabelRect(1), (ZUBRect{218, 5, 431, 25}));
    ZUBConfigMenuKickButton* manual = menu().getManualButton();
    EXPECT_EQ(manual->getLabelRect(), (ZUBRect{37.5, 51, 216.5, 79}));
    EXPECT_EQ(manual->getBoxRect(), (ZUBRect{218.5, 51, 417.5, 79}));
    EXPECT_STREQ(manual->getLabel(), "Manual:");
    EXPECT_STREQ(manual->getBoxText(), "Open");
    EXPECT_EQ(menu().getHintsSwitch()->getChoiceRect(1), (ZUBRect{218.5, 99, 318, 127}));
    EXPECT_EQ(menu().getHintsSwitch()->getChoiceRect(2), (ZUBRect{318, 99, 417.5, 127}));

    // What the rows draw: labels left in the menu font, the version in the small font.
    RecordingDrawContext hints, version;
    menu().getHintsSwitch()->setValue(1.0);
    menu().getHintsSwitch()->draw(&hints);
    EXPECT_EQ(hints.texts(), (std::vector<std::string>{"Hints:", "Hide", "Show", "Show"}))
        << "the choice again, light";
    EXPECT_EQ(hints.of("text")[0].style, kZUBAlignLeft);
    menu().getVersionRow()->draw(&version);
    ASSERT_EQ(version.of("text").size(), 2u);
    EXPECT_EQ(version.of("text")[1].text, "v.1.10.3 (sh.7.2.0) build:01201251vst3.x64");
    EXPECT_EQ(version.of("text")[1].fontObject, gFontInfoText);
    EXPECT_EQ(version.of("text")[0].fontObject, gFontPresetMenu);
}

TEST_F(ConfigMenu, NoticesSettingsGroupsAndThePanelsFaces)
{
    window().edits.clear();
    openMenu();
    EXPECT_EQ(notices(), (std::vector<int32_t>{79}));

    // "Plugin settings": the rear panel, with only the switch strip of the menu over it.
    click(kPluginSettingsAt);
    EXPECT_EQ(notices(), (std::vector<int32_t>{81, 79}));
    EXPECT_EQ(panelState(), ZUBHarpenfoldEditor::kRearShown);
    EXPECT_TRUE(window().showsConfigMenu());
    EXPECT_EQ(window().containerShowing(kTagSettingsGroup)->getViewSize(), VSTGUI::CRect(0, 52, 435, 81));
    EXPECT_EQ(menu().getSettingsGroup(), 1);
    EXPECT_EQ(menu().getGroupSwitch()->getValue(), 1.0);

    // "Global settings": the front panel and the whole menu, still open.
    click(kGlobalSettingsAt);
    EXPECT_EQ(notices(), (std::vector<int32_t>{82}));
    EXPECT_EQ(panelState(), ZUBHarpenfoldEditor::kFrontShown);
    EXPECT_TRUE(window().showsConfigMenu());
    EXPECT_EQ(window().containerShowing(kTagSettingsGroup)->getViewSize(), VSTGUI::CRect(0, 52, 435, 379));
    EXPECT_EQ(menu().getGroupSwitch()->getValue(), 0.0);

    // Labels of the rows and the space between them do nothing; the version text and the area
    // below the rows close the menu.
    for (const CPoint at : {kManualLabelAt, kVersionLabelAt, kBetweenRowsAt}) {
        click(at);
        EXPECT_TRUE(window().showsConfigMenu()) << at.x << "," << at.y;
    }
    EXPECT_TRUE(notices().empty());
    EXPECT_TRUE(messages.empty());
    for (const CPoint at : {kVersionTextAt, kBelowRowsAt}) {
        openMenu();
        notices();
        click(at);
        EXPECT_FALSE(window().showsConfigMenu()) << at.x << "," << at.y;
        EXPECT_EQ(notices(), (std::vector<int32_t>{82, 80}));
    }

    // The panel's own buttons move the menu too: the rear face opens it as the strip, the front
    // face from the rear panel closes it.
    click(kFrontLabelStripAt);
    EXPECT_EQ(panelState(), ZUBHarpenfoldEditor::kRearShown);
    EXPECT_TRUE(window().showsConfigMenu());
    EXPECT_EQ(window().containerShowing(kTagSettingsGroup)->getViewSize(), VSTGUI::CRect(0, 52, 435, 81));
    EXPECT_EQ(menu().getGroupSwitch()->getValue(), 1.0);
    EXPECT_EQ(notices(), (std::vector<int32_t>{81, 79}));
    click(kRearPanelAt);
    EXPECT_EQ(panelState(), ZUBHarpenfoldEditor::kFrontShown);
    EXPECT_FALSE(window().showsConfigMenu());
    EXPECT_EQ(menu().getGroupSwitch()->getValue(), 0.0);
    EXPECT_EQ(notices(), (std::vector<int32_t>{82, 80})) << "the flip once, then the menu's close";
}

TEST_F(ConfigMenu, ClicksBetweenTheOverlaysControlsNeverReachThePanelUnderThem)
{
    // Under these points lie the panel's top strip (which turns it over) and its knobs.
    struct Case
    {
        CPoint at;
        bool browser; // else the configuration menu
    };
    for (const Case& c : {Case{{100, 82}, true}, Case{{200.5, 150}, true}, Case{{300, 351}, true},
                          Case{{200, 140}, false}, Case{{10, 117}, false}, Case{{200, 90}, false}}) {
        if (c.browser && !window().showsBrowser())
            click(kPresetNameAt);
        if (!c.browser && !window().showsConfigMenu())
            click(kConfigButtonAt);
        notices();
        click(c.at);
        window().window()->wheel(c.at, -1.0f);
        EXPECT_TRUE(c.browser ? window().showsBrowser() : window().showsConfigMenu())
            << c.at.x << "," << c.at.y;
        EXPECT_TRUE(notices().empty()) << c.at.x << "," << c.at.y;
        EXPECT_EQ(panelState(), ZUBHarpenfoldEditor::kFrontShown) << c.at.x << "," << c.at.y;
        EXPECT_TRUE(instance->binding.sent.empty()) << c.at.x << "," << c.at.y;
    }
}

TEST_F(ConfigMenu, HideTurnsTheTooltipsOffInEveryOpenWindowAndIsKept)
{
    Instance second;
    // The other window shows the tooltip of its Save button under a still pointer.
    second.window.window()->mouseMoved(CPoint(30, 40));
    for (int tick = 0; tick < 20; ++tick)
        second.window.onIdle();
    ASSERT_TRUE(second.window.window()->isTooltipVisible());
    openMenu();
    EXPECT_EQ(menu().getHintsSwitch()->getValue(), 1.0) << "the switch shows the hints on opening";

    click(kHideAt);
    EXPECT_EQ(gHintsEnabled, 0);
    EXPECT_EQ(window().hints, (std::vector<bool>{false}));
    second.window.onIdle();
    EXPECT_FALSE(second.window.window()->isTooltipVisible()) << "gone on the other window's next tick";
    for (int tick = 0; tick < 20; ++tick)
        second.window.onIdle();
    EXPECT_FALSE(second.window.window()->isTooltipVisible());
    EXPECT_EQ(second.window.hints, (std::vector<bool>{false}));
    EXPECT_EQ(second.window.getHintsShown(), 0);
    EXPECT_EQ(second.window.getConfigMenu()->getHintsSwitch()->getValue(), 0.0);
    window().onIdle();
    EXPECT_EQ(window().hints.size(), 1u) << "this window already shows the choice";

    // The choice already made reports again.
    click(kHideAt);
    EXPECT_EQ(window().hints, (std::vector<bool>{false, false}));
    click(kShowAt);
    EXPECT_EQ(gHintsEnabled, 1);
    second.window.onIdle();
    EXPECT_EQ(second.window.getHintsShown(), 1);

    // Without an instance the choice is not kept: the next tick sets the window back.
    window().manager = nullptr;
    click(kHideAt);
    EXPECT_EQ(gHintsEnabled, 1);
    EXPECT_EQ(window().getHintsShown(), 0);
    window().onIdle();
    EXPECT_EQ(window().getHintsShown(), 1);
    window().manager = instance->manager.get();

    // Kept for the next load of the library: written when an instance goes.
    click(kHideAt);
    instance.reset();
    gHintsEnabled = 1;
    loadGlobalSettings();
    EXPECT_EQ(gHintsEnabled, 0);
}

TEST_F(ConfigMenu, VersionRowOfEachFormat)
{
    struct Case
    {
        ZUBPluginFormat format;
        const char* text;
    };
    for (const Case c : {Case{ZUBPluginFormat::aax, "v.1.10.3 (sh.7.2.0) build:01201249aax.x64"},
                         Case{ZUBPluginFormat::vst3, "v.1.10.3 (sh.7.2.0) build:01201251vst3.x64"},
                         Case{ZUBPluginFormat::vst2, "v.1.10.3 (sh.7.2.0) build:01201249vst.x64"}}) {
        char text[64];
        composePluginVersionText(c.format, text, sizeof text);
        EXPECT_STREQ(text, c.text);
        // The library's format, set while it loads, decides what the menu shows.
        setPluginFormat(c.format);
        instance->reopen();
        EXPECT_STREQ(menu().getVersionText(), c.text);
    }
}

TEST_F(ConfigMenu, OpenTheManualOnlyForAnExistingRegularFile)
{
    const std::string docs = makeTempDir("docs");
    const std::string manual = docs + "/Harpenfold Manual.pdf";
    std::ofstream(manual) << "%PDF-1.4";
    std::ofstream(docs + "/run.desktop") << "[Desktop Entry]\nExec=touch pwned\n";
    std::ofstream(docs + "/RUN.DESKTOP") << "[Desktop Entry]\n";
    ASSERT_EQ(symlink((docs + "/run.desktop").c_str(), (docs + "/looks like.pdf").c_str()), 0);
    ASSERT_EQ(symlink(manual.c_str(), (docs + "/link.pdf").c_str()), 0);
    const std::string unreadable = docs + "/locked.pdf";
    std::ofstream(unreadable) << "%PDF";
    chmod(unreadable.c_str(), 0);
    const bool rootReads = access(unreadable.c_str(), R_OK) == 0; // root reads everything

    const Message couldNot{"Could not open user manual", ""};
    struct Case
    {
        const char* what;
        std::string value;  // stored as text unless binary
        bool binary;        // stored as REG_BINARY
        std::string opened; // what the shell is asked to open, empty for nothing
        ZUBManualPathCheck check;
    };
    const std::string tooLong = "/" + std::string(1100, 'x');
    const Case cases[] = {
        {"a valid file", manual, false, manual, ZUBManualPathCheck::ok},
        {"a link to it", docs + "/link.pdf", false, manual, ZUBManualPathCheck::ok},
        {"not as text", manual, true, "", ZUBManualPathCheck::notText},
        {"relative", "Harpenfold Manual.pdf", false, "", ZUBManualPathCheck::notAbsolute},
        {"an option", "--help", false, "", ZUBManualPathCheck::notAbsolute},
        {"a folder", docs, false, "", ZUBManualPathCheck::notRegularFile},
        {"missing", docs + "/missing.pdf", false, "", ZUBManualPathCheck::notRegularFile},
        {"a device", "/dev/null", false, "", ZUBManualPathCheck::notRegularFile},
        {"a desktop entry", docs + "/run.desktop", false, "", ZUBManualPathCheck::desktopEntry},
        {"in capitals", docs + "/RUN.DESKTOP", false, "", ZUBManualPathCheck::desktopEntry},
        {"a link to one", docs + "/looks like.pdf", false, "", ZUBManualPathCheck::desktopEntry},
        {"empty", "", false, "", ZUBManualPathCheck::missing},
        {"too long", tooLong, false, "", ZUBManualPathCheck::missing},
    };
    openMenu();
    for (const Case& c : cases) {
        messages.clear();
        shellCalls.clear();
        if (c.binary)
            storeManualPath(REG_BINARY, c.value.data(), c.value.size());
        else
            storeManualText(c.value);
        char resolved[4096];
        EXPECT_EQ(readUserManualPath(resolved, sizeof resolved), c.check) << c.what;
        click(kOpenAt);
        if (c.opened.empty()) {
            EXPECT_TRUE(shellCalls.empty()) << c.what;
            EXPECT_EQ(messages, std::vector<Message>{couldNot}) << c.what;
        } else {
            EXPECT_EQ(shellCalls, std::vector<std::string>{"open " + c.opened}) << c.what;
            EXPECT_TRUE(messages.empty()) << c.what;
        }
        EXPECT_TRUE(window().showsConfigMenu()) << c.what;
    }
    if (!rootReads) {
        storeManualText(unreadable);
        char resolved[4096];
        EXPECT_EQ(readUserManualPath(resolved, sizeof resolved), ZUBManualPathCheck::notReadable);
    }

    // No key at all, then a key without the value.
    useTemporaryHome();
    for (int step = 0; step < 2; ++step) {
        messages.clear();
        click(kOpenAt);
        EXPECT_EQ(messages, std::vector<Message>{couldNot}) << step;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // The shell's answers: no program for the file type, and any other failure.
    storeManualText(manual);
    for (const auto& [result, message] :
         {std::pair<intptr_t, Message>{
              SE_ERR_NOASSOC, {"Make sure Acrobat Reader is installed", "Could not open manual file"}},
          std::pair<intptr_t, Message>{SE_ERR_FNF, couldNot}}) {
        shellResult = result;
        messages.clear();
        click(kOpenAt);
        EXPECT_EQ(messages, std::vector<Message>{message}) << result;
    }

    // Without the instance's preset manager "Open" does nothing.
    window().manager = nullptr;
    shellCalls.clear();
    messages.clear();
    click(kOpenAt);
    EXPECT_TRUE(shellCalls.empty());
    EXPECT_TRUE(messages.empty());
    window().manager = instance->manager.get();
}

TEST_F(ConfigMenu, EveryOpenerTellsOnceThatNoOpenerIsInstalled)
{
    // The stand-in's own shell with no xdg-open on the path: each click shows one message at
    // once, and no helper is left for a later tick to report.
    zubwin32::setShellHandler(nullptr, nullptr);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", makeTempDir("no-opener").c_str(), 1);
    const std::string manual = makeTempDir("docs") + "/manual.pdf";
    std::ofstream(manual) << "%PDF";
    storeManualText(manual);
    const std::string presetFolder = ZUBPresetLibrary::userPresetFolder;
    struct stat folder
    {
    };
    ASSERT_EQ(stat(presetFolder.c_str(), &folder), 0) << presetFolder << ": the folder is there";

    const struct
    {
        const char* what;
        std::function<void()> clicks;
        Message message;
    } openers[] = {
        {"the web button",
         [&] {
             click(kFrontLabelStripAt);
             ASSERT_EQ(panelState(), ZUBHarpenfoldEditor::kRearShown);
             click(kWebButtonAt);
         },
         {std::string(kMakerHomePage) + "\n\nNo application could open it.", "Could not open"}},
        {"the manual",
         [&] {
             openMenu();
             click(kOpenAt);
         },
         {"Make sure Acrobat Reader is installed", "Could not open manual file"}},
        {"the user preset folder",
         [&] {
             click(kPresetNameAt);
             ASSERT_TRUE(window().showsBrowser());
             click(groupLabelAt(2));
             click(kStatusLeftAt);
         },
         {"Could not open user's preset folder", presetFolder}},
    };
    for (const auto& opener : openers) {
        messages.clear();
        opener.clicks();
        window().onIdle(); // where a late failure would show
        EXPECT_EQ(messages, std::vector<Message>{opener.message}) << opener.what;
        EXPECT_EQ(zubwin32::runningHelperCount(), 0u) << opener.what << ": no helper started";
        if (window().showsBrowser() || window().showsConfigMenu())
            click(kBelowRowsAt);
    }
    setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(ConfigMenu, TheDocumentedCommandSetsTheManualPath)
{
    const std::string docs = makeTempDir("docs");
    std::ofstream(docs + "/manual.pdf") << "%PDF";
    // The command runs with this test's temporary home (inherited through the environment).
    auto run = [](const std::string& arguments) {
        const std::string command = std::string(ZUB_MANUAL_PATH_TOOL) + " " + arguments + " > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(docs.c_str()), 0);
    EXPECT_EQ(run("manual.pdf"), 0) << "a relative name is kept as the full path";
    char resolved[4096];
    EXPECT_EQ(readUserManualPath(resolved, sizeof resolved), ZUBManualPathCheck::ok);
    EXPECT_EQ(std::string(resolved), docs + "/manual.pdf");
    EXPECT_EQ(run("missing.pdf"), 1);
    EXPECT_EQ(run("-x"), 2);
    EXPECT_EQ(readUserManualPath(resolved, sizeof resolved), ZUBManualPathCheck::ok) << "left as it was";
    EXPECT_EQ(run("--clear"), 0);
    EXPECT_EQ(readUserManualPath(resolved, sizeof resolved), ZUBManualPathCheck::missing);
    ASSERT_EQ(chdir(before), 0);
}

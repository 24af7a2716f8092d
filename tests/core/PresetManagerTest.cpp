/*
 * Tests ZUBPresetManager: its starting state, browsing factory and user presets, tracking knob
 * changes into the undo ring, the A/B setups, the host-state round trip, the shared library's
 * lifetime, and finding user presets by name after a rescan. The fixture links a
 * FakeMasterController and the manager both ways. Parameter changes sent to the master reach the
 * manager, and every applied (index, value) pair lands in master.sent. TestClock drives the 50 ms
 * grouping of edits into undo steps. The master's pointer to the manager is always cleared before
 * the manager is destroyed.
 */
#include "FakeMasterController.h"
#include "TempHome.h"
#include "ZUBIndexSpace.h"
#include "ZUBPresetLibrary.h"
#include "ZUBPresetManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The expected values of the "Default" preset, with kHigh below for "High".
const float kDefaults[8] = {0.5f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.0f, 0.0f};
const float kHigh[8] = {0.5f, 0.25f, 0.5f, 0.1f, 0.75f, 0.5f, 0.0f, 0.0f};

// memcmp compares bit patterns, so every value must match exactly rather than within float
// tolerance.
bool hasValues(const PresetRecord& r, const float (&values)[8])
{
    return std::memcmp(r.values, values, sizeof values) == 0;
}

class PresetManager : public testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary home has to exist before the manager, because constructing the manager
        // builds the library and the user folder under that home.
        home = zubtest::useTemporaryHome();
        manager = std::make_unique<ZUBPresetManager>(&master);
        master.manager = manager.get();
    }
    void TearDown() override
    {
        // Clearing the link first means the master never calls into a manager that is being
        // destroyed.
        master.manager = nullptr;
        manager.reset();
    }
    // A new manager with an empty history in place of the fixture's.
    void freshManager()
    {
        master.manager = nullptr;
        manager.reset();
        manager = std::make_unique<ZUBPresetManager>(&master);
        master.manager = manager.get();
    }
    // A knob edit as the editor makes it through the binding.
    void turn(int32_t index, double value) { master.setParameter(index, value); }
    // Reads through currentRecord, so it follows whichever setup is active.
    float current(int32_t index) const { return manager->currentRecord->values[index]; }
    // Writes a file into the user folder without rescanning. The name is copied with strcpy, so it
    // must fit the record's name field.
    void writeUserPreset(const char* name, float decay)
    {
        PresetRecord r{};
        std::strcpy(r.name, name);
        for (float& v : r.values)
            v = 0.5f;
        r.values[0] = 0.1f; // Output too: user presets set all eight
        r.values[2] = decay;
        uint8_t* image = nullptr;
        writePresetRecord(&r, 0, 100, &image);
        const std::string folder = std::string(ZUBPresetLibrary::userPresetFolder);
        std::ofstream(folder + "/" + name + ".zub", std::ios::binary)
            .write(reinterpret_cast<const char*>(image), kSinglePresetImageBytes);
        freePresetImage(image);
    }

    std::string home;
    TestClock clock;
    FakeMasterController master;
    std::unique_ptr<ZUBPresetManager> manager;
};

// The ring is empty, with cursor, oldest and newest equal, and setup A's current, reference and
// modified are the active ones.
TEST_F(PresetManager, StartsWithDefaultInBothSetupsAndTheFactoryBank)
{
    EXPECT_TRUE(master.sent.empty()) << "nothing is applied at construction";
    EXPECT_EQ(manager->entry, 0);
    EXPECT_STREQ(manager->setupA.current.name, "Default");
    EXPECT_TRUE(hasValues(manager->setupA.current, kDefaults));
    EXPECT_TRUE(hasValues(manager->setupB.current, kDefaults));
    EXPECT_TRUE(hasValues(manager->setupB.reference, kDefaults));
    EXPECT_EQ(manager->currentRecord, &manager->setupA.current);
    EXPECT_EQ(manager->referenceRecord, &manager->setupA.reference);
    EXPECT_EQ(manager->modifiedFlag, &manager->setupA.modified);
    EXPECT_FALSE(manager->setupA.modified);
    EXPECT_STREQ(manager->bank[5].name, "Detuned");
    EXPECT_STREQ(manager->bank[7].name, "Init");
    EXPECT_STREQ(manager->defaultRecord.name, "Default");
    EXPECT_STREQ(manager->clipboardRecord.name, "Default");
    EXPECT_EQ(manager->undoCursor, manager->undoOldest);
    EXPECT_EQ(manager->undoCursor, manager->undoNewest);
    // The host state buffer size is fixed at construction.
    EXPECT_EQ(manager->hostStateBufferSize, 3697);
}

// Output (index 0), Mix (1) and Bypass (7) are set first, and a factory selection keeps them while
// loading the rest of "High".
TEST_F(PresetManager, BrowsingFactoryPresetsKeepsOutputMixAndBypass)
{
    turn(kParamOutput, 0.9);
    turn(kParamMix, 0.7);
    turn(kParamBypass, 1.0);
    master.sent.clear();
    manager->selectEntry(2); // "High"
    EXPECT_STREQ(manager->currentRecord->name, "High");
    const float expected[8] = {0.9f, 0.7f, 0.5f, 0.1f, 0.75f, 0.5f, 0.0f, 1.0f};
    EXPECT_TRUE(hasValues(*manager->currentRecord, expected));
    EXPECT_TRUE(hasValues(*manager->referenceRecord, expected));
    EXPECT_FALSE(*manager->modifiedFlag);
    // The eight values are applied in order, between one index sent before them and one after.
    // That is why sent[1] holds Output.
    EXPECT_EQ(master.sentIndexes(), (std::vector<int32_t>{58, 0, 1, 2, 3, 4, 5, 6, 7, 59}));
    EXPECT_FLOAT_EQ(float(master.sent[1].second), 0.9f);

    // A user preset file sets all eight.
    writeUserPreset("mine", 0.8f);
    // Selecting the user group rescans it, so the file written just before is found without
    // calling scanUserPresets.
    manager->selectGroup(kPresetGroupUser);
    manager->selectEntry(0);
    EXPECT_STREQ(manager->currentRecord->name, "mine");
    EXPECT_FLOAT_EQ(current(kParamOutput), 0.1f);
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.8f);
    // The file's 0.5 replaces the Bypass of 1.0 set before.
    EXPECT_FLOAT_EQ(current(kParamBypass), 0.5f);
}

TEST_F(PresetManager, KnobChangesWithin50MsFormOneStep)
{
    // Turns at 0, 20 and 40 ms join one step. The turn 120 ms after the last one starts a second
    // step.
    for (double v : {0.3, 0.35, 0.4}) {
        turn(kParamDecay, v);
        clock.advance(20);
    }
    clock.advance(80);
    turn(kParamDecay, 0.6);
    EXPECT_EQ(manager->undoNewest, 2) << "two steps";
    EXPECT_TRUE(*manager->modifiedFlag);

    master.sent.clear();
    manager->undo();
    // sent[0] is the extra index sent first, so sent[3] is Decay (index 2).
    EXPECT_FLOAT_EQ(float(master.sent[3].second), 0.4f) << "undo applies the record before the second step";
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.4f) << "and the current record follows what was applied";
    manager->undo();
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.25f);
    // The values equal the reference again, so the record no longer counts as modified.
    EXPECT_FALSE(*manager->modifiedFlag) << "back to the loaded values";
    master.sent.clear();
    manager->undo(); // nothing left
    EXPECT_TRUE(master.sent.empty());

    manager->redo();
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.4f);
    EXPECT_TRUE(*manager->modifiedFlag);
    manager->redo();
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.6f);
    master.sent.clear();
    manager->redo(); // nothing left
    EXPECT_TRUE(master.sent.empty());
}

// Trace for gap 50: turns at 0, 30 and 80 ms, and 80 is within 50 ms of 30, so the changes make
// one step. A gap of 51 gives two steps.
TEST_F(PresetManager, AChangeJoinsTheStepUpTo50MsAfterTheLastOne)
{
    // Both sides of the boundary: 50 ms after the previous change still joins its step, 51 ms
    // starts a new one. The clock is the last change, not the first of the step.
    struct Case
    {
        uint32_t gap;
        int32_t steps;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{50, 1}, Case{51, 2}, Case{90, 2}}) {
        freshManager();
        turn(kParamDamp, 0.4);
        clock.advance(30);
        turn(kParamDamp, 0.45);
        clock.advance(c.gap);
        turn(kParamDamp, 0.5);
        EXPECT_EQ(manager->undoNewest, c.steps) << c.gap << " ms";
    }
}

TEST_F(PresetManager, TinyChangesMakeNoStepButReachTheRecord)
{
    // A change this small is written into the record and marks it modified, but adds no undo step.
    turn(kParamDecay, 0.25004);
    EXPECT_EQ(manager->undoNewest, 0);
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.25004f);
    EXPECT_TRUE(*manager->modifiedFlag);
    // Going back to the exact reference value clears the modified flag.
    turn(kParamDecay, 0.25);
    EXPECT_FALSE(*manager->modifiedFlag);

    // Out-of-range values are limited, indexes outside the preset and NaN are ignored.
    turn(kParamMix, 7.0);
    EXPECT_EQ(current(kParamMix), 1.0f);
    // Only indexes 0 to 7 belong to a preset, and values passed in directly are ignored here too.
    manager->trackParameterChange(8, 0.9);
    manager->trackParameterChange(-1, 0.9);
    manager->trackParameterChange(kParamMix, NAN);
    EXPECT_EQ(current(kParamMix), 1.0f);
}

TEST_F(PresetManager, RingKeeps31UndoableSelections)
{
    // Entries 1 to 6 in turn, so every selection differs from the one before and adds a step.
    for (int i = 0; i < 40; ++i)
        manager->selectEntry(1 + i % 6); // consecutive selections always differ
    // Counts only the undo calls that moved the cursor. Calls past the oldest step leave it where
    // it is.
    int undone = 0;
    for (int i = 0; i < 50; ++i) {
        const int32_t before = manager->undoCursor;
        manager->undo();
        undone += manager->undoCursor != before;
    }
    EXPECT_EQ(undone, 31);
    // The oldest step still standing took the selection back to what step 9 had before it.
    EXPECT_EQ(manager->entry, 1 + 8 % 6);
}

TEST_F(PresetManager, AfterUndoAnEditAbandonsTheRedoStepsButASelectionKeepsThem)
{
    // An edit after undo starts a new branch: what could be redone is gone.
    turn(kParamDecay, 0.9);
    // The 100 ms gaps keep every edit in a step of its own.
    clock.advance(100);
    turn(kParamDamp, 0.6);
    manager->undo();
    EXPECT_FLOAT_EQ(current(kParamDamp), 0.25f);
    clock.advance(100);
    turn(kParamMix, 0.7);
    // An edit after undo makes the cursor the newest step, which throws away the undone Damp step.
    EXPECT_EQ(manager->undoCursor, manager->undoNewest);
    master.sent.clear();
    manager->redo();
    EXPECT_TRUE(master.sent.empty()) << "the undone Damp edit cannot come back";
    manager->undo();
    EXPECT_FLOAT_EQ(current(kParamMix), 0.25f);
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.9f) << "the Mix step sits on the Decay step";

    // A selection after undo is added after the newest step; the undone step stays in the ring
    // below it, so undo walks back through the selection and then through that step again.
    manager->undo(); // Decay back to 0.25; the Decay step can be redone
    ASSERT_FLOAT_EQ(current(kParamDecay), 0.25f);
    const int32_t cursor = manager->undoCursor;
    // The new step goes after the newest one, not after the cursor.
    manager->selectEntry(2);
    EXPECT_EQ(manager->undoNewest, (cursor + 3) % kUndoRingSize) << "after the undone Decay and Mix steps";
    EXPECT_EQ(manager->undoCursor, manager->undoNewest);
    manager->undo();
    EXPECT_EQ(manager->entry, 0);
    EXPECT_EQ(manager->undoCursor, (cursor + 2) % kUndoRingSize);
    master.sent.clear();
    manager->undo(); // the Mix step, although it had already been undone
    // A full apply sends the extra index and all eight values, so Decay and Mix are found at 1
    // plus their index.
    ASSERT_EQ(master.sent.size(), 10u);
    EXPECT_FLOAT_EQ(float(master.sent[1 + kParamDecay].second), 0.9f);
    EXPECT_FLOAT_EQ(float(master.sent[1 + kParamMix].second), 0.25f);
    EXPECT_EQ(manager->undoCursor, (cursor + 1) % kUndoRingSize);
}

// Undoing a selection brings back the setup as it was, unsaved edit and modified flag included.
TEST_F(PresetManager, UndoOfASelectionRestoresTheEarlierSetup)
{
    turn(kParamDecay, 0.9); // Default, modified
    clock.advance(100);
    manager->selectEntry(2);
    EXPECT_STREQ(manager->currentRecord->name, "High");
    manager->undo();
    EXPECT_EQ(manager->entry, 0);
    EXPECT_STREQ(manager->currentRecord->name, "Default");
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.9f) << "the edit made before the selection is back";
    EXPECT_TRUE(*manager->modifiedFlag);
    manager->redo();
    EXPECT_EQ(manager->entry, 2);
    EXPECT_TRUE(hasValues(*manager->currentRecord, kHigh));
    EXPECT_FALSE(*manager->modifiedFlag);
}

TEST_F(PresetManager, SelectingTheSameEntryLeavesNoStep)
{
    master.sent.clear();
    manager->selectEntry(0);
    EXPECT_EQ(manager->undoNewest, 0);
    // No step is added, but the record is still loaded and applied with a full 10 sends.
    EXPECT_EQ(master.sent.size(), 10u) << "it is reloaded and applied all the same";
    manager->selectFolder(0);
    // Selecting the folder or group that is already current adds no step either.
    manager->selectGroup(0);
    EXPECT_EQ(manager->undoNewest, 0);
}

TEST_F(PresetManager, NextAndPreviousStopAtTheEnds)
{
    manager->selectEntry(6);
    const int32_t steps = manager->undoNewest;
    // Next from the last listed entry stays put and adds no step.
    manager->selectNextEntry();
    EXPECT_EQ(manager->entry, 6) << "seven listed entries: 6 is the last";
    EXPECT_STREQ(manager->currentRecord->name, "Init");
    EXPECT_EQ(manager->undoNewest, steps);
    manager->selectEntry(0);
    master.sent.clear();
    // Previous from 0 stays at 0 but reloads the preset.
    manager->selectPreviousEntry();
    EXPECT_EQ(manager->entry, 0);
    EXPECT_EQ(master.sent.size(), 10u) << "entry 0 is reloaded";
    manager->selectNextEntry();
    EXPECT_EQ(manager->entry, 1);
    EXPECT_STREQ(manager->currentRecord->name, "Bright");

    // An empty user folder: next gives -1, which reads as an error.
    manager->selectGroup(kPresetGroupUser);
    // The user group has no entries, so next gives -1, and the record takes the error name.
    manager->selectNextEntry();
    EXPECT_EQ(manager->entry, -1);
    EXPECT_STREQ(manager->currentRecord->name, "error loading preset");
}

TEST_F(PresetManager, SetupsSwitchAndCopy)
{
    turn(kParamDecay, 0.8);
    // Switching to setup B applies its values, which still hold the defaults.
    manager->switchSetup(true);
    EXPECT_EQ(manager->currentRecord, &manager->setupB.current);
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.25f);
    // master.sent still holds the earlier turn, so Decay of the applied setup sits one place
    // further along.
    EXPECT_FLOAT_EQ(float(master.sent[3 + 1].second), 0.25f) << "setup B is applied";
    turn(kParamDamp, 0.6);
    EXPECT_TRUE(manager->setupB.modified);
    EXPECT_FLOAT_EQ(manager->setupA.current.values[kParamDamp], 0.25f);
    // false copies B over A: A takes B's values and is marked modified.
    manager->copyAB(false); // B over A
    EXPECT_FLOAT_EQ(manager->setupA.current.values[kParamDamp], 0.6f);
    EXPECT_FLOAT_EQ(manager->setupA.current.values[kParamDecay], 0.25f);
    EXPECT_TRUE(manager->setupA.modified);
    manager->switchSetup(false);
    // The modified-flag pointer moves with the active setup.
    EXPECT_EQ(manager->modifiedFlag, &manager->setupA.modified);
}

TEST_F(PresetManager, HostStateRoundTripSetsEntryToMinusOne)
{
    // The edit made before saving must show up in bank[0] of the saved state.
    turn(kParamDecay, 0.7);
    manager->hostBypass = 1;
    manager->zoomPercent = 150;
    void* image = nullptr;
    // The whole state takes 1321 bytes.
    ASSERT_EQ(manager->writeHostState(&image), 1321);
    EXPECT_FLOAT_EQ(manager->bank[0].values[kParamDecay], 0.7f);

    FakeMasterController otherMaster;
    ZUBPresetManager other(&otherMaster);
    otherMaster.manager = &other;
    other.switchSetup(true);
    const auto* bytes = static_cast<const uint8_t*>(image);
    // Takes pointers into the image at offsets 8 and 49, and the size that remains after 49.
    ASSERT_TRUE(other.restoreHostState(bytes + 8, bytes + 49, 1321 - 49, false));
    // A restored state belongs to no listed entry, so entry becomes -1. Setup A becomes active
    // again, and both setups hold the restored, unmodified values.
    EXPECT_EQ(other.entry, -1);
    EXPECT_EQ(other.hostBypass, 1);
    EXPECT_EQ(other.zoomPercent, 150);
    EXPECT_EQ(other.currentRecord, &other.setupA.current);
    EXPECT_FLOAT_EQ(other.setupA.current.values[kParamDecay], 0.7f);
    EXPECT_FLOAT_EQ(other.setupB.reference.values[kParamDecay], 0.7f);
    EXPECT_FALSE(other.setupA.modified);
    // Next from -1 gives the first entry.
    other.selectNextEntry();
    EXPECT_EQ(other.entry, 0);
    // The link is cleared while the manager still exists.
    otherMaster.manager = nullptr;
}

TEST_F(PresetManager, ManagersShareTheLibraryAndTheLastFreesIt)
{
    // presetManagerCount counts the live managers. The library is built by the first and freed by
    // the last.
    EXPECT_EQ(ZUBPresetLibrary::presetManagerCount, 1);
    PresetTree* tree = getPresetTree(0);
    {
        ZUBPresetManager second(nullptr);
        EXPECT_EQ(ZUBPresetLibrary::presetManagerCount, 2);
        EXPECT_EQ(getPresetTree(0), tree) << "built once";
    }
    EXPECT_TRUE(ZUBPresetLibrary::libraryBuilt);
    master.manager = nullptr;
    // Destroying the last manager frees the trees and resets the count.
    manager.reset();
    EXPECT_FALSE(ZUBPresetLibrary::libraryBuilt);
    EXPECT_EQ(getPresetTree(0), nullptr);
    EXPECT_EQ(ZUBPresetLibrary::presetManagerCount, 0);
    // A new manager builds the library again from scratch.
    ZUBPresetManager third(nullptr);
    EXPECT_TRUE(ZUBPresetLibrary::libraryBuilt);
    EXPECT_EQ(ZUBPresetLibrary::presetManagerCount, 1);
    EXPECT_STREQ(third.currentRecord->name, "Default");
}

TEST_F(PresetManager, ApplyWithoutMasterOrRecordDoesNothing)
{
    ZUBPresetManager lonely(nullptr);
    // With no master, applying sends nothing, yet selectEntry still loads the record.
    lonely.applyRecord(lonely.currentRecord);
    lonely.selectEntry(3);
    EXPECT_STREQ(lonely.currentRecord->name, "Low & Dark");
    master.sent.clear();
    // A null record makes applyRecord return without sending anything.
    manager->applyRecord(nullptr);
    EXPECT_TRUE(master.sent.empty());
}

TEST_F(PresetManager, APickFromAnotherGroupIsOneUndoStep)
{
    writeUserPreset("mine", 0.8f);
    scanUserPresets();
    manager->selectEntry(3); // "Low & Dark"
    const int32_t cursor = manager->undoCursor;
    // Changing the group, folder and entry in one call adds exactly one step.
    manager->selectPreset(kPresetGroupUser, 0, 0);
    EXPECT_STREQ(manager->currentRecord->name, "mine");
    EXPECT_EQ(manager->undoCursor, (cursor + 1) % kUndoRingSize);
    // Undo goes straight back to the preset loaded before, not to its number in the new group.
    manager->undo();
    EXPECT_EQ(manager->group, kPresetGroupApplication);
    EXPECT_EQ(manager->folder, 0);
    EXPECT_EQ(manager->entry, 3);
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.6f);
    manager->redo();
    EXPECT_EQ(manager->group, kPresetGroupUser);
    EXPECT_STREQ(manager->currentRecord->name, "mine");
}

TEST_F(PresetManager, TheSelectionFollowsARescanOfMyPresetsByName)
{
    const std::string root = ZUBPresetLibrary::userPresetFolder;
    // The record's name field is left empty. Entry names come from the file names, and each value
    // is set to the decay argument.
    auto write = [&](const std::string& relative, float decay) {
        const size_t slash = relative.find('/');
        if (slash != std::string::npos)
            mkdir((root + "/" + relative.substr(0, slash)).c_str(), 0755);
        PresetRecord r{};
        for (float& v : r.values)
            v = decay;
        uint8_t* image = nullptr;
        writePresetRecord(&r, 0, 100, &image);
        std::ofstream(root + "/" + relative + ".zub", std::ios::binary)
            .write(reinterpret_cast<const char*>(image), kSinglePresetImageBytes);
        freePresetImage(image);
    };
    write("b", 0.2f);
    write("d", 0.4f);
    write("Pads/warm", 0.6f);
    scanUserPresets();                             // as the browser does when it shows "My presets"
    ZUBPresetManager other(nullptr);               // another instance of the process, which rescans too
    // "All" is sorted b, d, warm, so entry 1 is "d".
    manager->selectPreset(kPresetGroupUser, 0, 1); // All: b, d, warm
    ASSERT_STREQ(manager->currentRecord->name, "d");

    struct Step
    {
        const char* what;
        std::function<void()> change;
        int32_t folder, entry; // where the selection is found afterwards
    };
    const Step steps[] = {
        {"a file sorting first, saved here", [&] { write("a", 0.1f), scanUserPresets(); }, 0, 2},
        {"another instance rescans", [&] { write("0", 0.1f), other.selectGroup(kPresetGroupUser); }, 0, 3},
        {"the loaded file is gone", [&] { unlink((root + "/d.zub").c_str()), scanUserPresets(); }, 0, -1},
    };
    for (const Step& s : steps) {
        s.change();
        // Searches the rescanned tree for the loaded preset's name and updates folder and entry to
        // match.
        manager->followUserPresetRescan();
        EXPECT_EQ(manager->folder, s.folder) << s.what;
        EXPECT_EQ(manager->entry, s.entry) << s.what;
    }
    // Next from none is the first entry; from a followed entry, its neighbour.
    manager->selectNextEntry();
    EXPECT_EQ(manager->entry, 0);

    // A sub-folder renumbered by a new one before it, then gone.
    manager->selectPreset(kPresetGroupUser, 1, 0); // Pads / warm
    ASSERT_STREQ(manager->currentRecord->name, "warm");
    // "Bass" sorts before "Pads", so "Pads" moves from slot 1 to slot 2.
    mkdir((root + "/Bass").c_str(), 0755);
    scanUserPresets();
    // Next first finds "warm" in slot 2. It is the last entry there, so next stays on it.
    manager->selectNextEntry(); // follows first: still warm, the last of its folder
    EXPECT_EQ(manager->folder, 2);
    EXPECT_EQ(manager->entry, 0);
    EXPECT_STREQ(manager->currentRecord->name, "warm");
    unlink((root + "/Pads/warm.zub").c_str());
    rmdir((root + "/Pads").c_str());
    scanUserPresets();
    // With the folder gone, the selection drops back to folder 0 and entry -1.
    manager->followUserPresetRescan();
    EXPECT_EQ(manager->folder, 0);
    EXPECT_EQ(manager->entry, -1);

    // An entry set from outside (a paste: none) stays none.
    manager->selectPreset(kPresetGroupUser, 0, 0);
    // -1 set from outside must not be turned into a match.
    manager->entry = -1;
    write("00", 0.1f);
    scanUserPresets();
    manager->followUserPresetRescan();
    EXPECT_EQ(manager->entry, -1);
}

TEST_F(PresetManager, UndoAndRedoFindMyPresetsByNameAfterARescan)
{
    writeUserPreset("b", 0.2f);
    writeUserPreset("d", 0.4f);
    scanUserPresets();
    manager->selectPreset(kPresetGroupUser, 0, 0); // b
    manager->selectEntry(1);                       // d
    ASSERT_STREQ(manager->currentRecord->name, "d");

    // A preset saved meanwhile sorts first and moves both numbers down.
    writeUserPreset("a", 0.1f);
    scanUserPresets();
    // Undo and redo look presets up by name, not by their old numbers.
    manager->undo();
    EXPECT_EQ(manager->entry, 1);
    EXPECT_STREQ(manager->currentRecord->name, "b");
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.2f);
    manager->redo();
    EXPECT_EQ(manager->entry, 2);
    EXPECT_STREQ(manager->currentRecord->name, "d");
    EXPECT_FLOAT_EQ(current(kParamDecay), 0.4f); // not b's values under d's old number

    // The redone preset's file is gone: no entry, and nothing else loaded in its place.
    manager->undo();
    unlink((std::string(ZUBPresetLibrary::userPresetFolder) + "/d.zub").c_str());
    scanUserPresets();
    // The redo target no longer exists, so the entry is -1 and no neighbouring preset is loaded in
    // its place.
    manager->redo();
    EXPECT_EQ(manager->entry, -1);
    EXPECT_STRNE(manager->currentRecord->name, "a");
    EXPECT_STRNE(manager->currentRecord->name, "b");
}

} // namespace

/*
 * Keeps one instance's preset state: the library selection, setups A and B, an undo ring, the
 * host-state bank and the factory and clipboard records. The active setup is reached through
 * currentRecord, referenceRecord and modifiedFlag, which pointAtSetup aims at one slot, so every
 * load, edit, undo and save works on whichever setup is active. Selection changes run through
 * loadPreset between beginUndoStep and endUndoStep, and knob changes arrive in
 * trackParameterChange, which merges quick changes into one step. Undo and redo set undoRunning so
 * their own loads record nothing, and applyRecord sets applying so a call that reaches
 * trackParameterChange while a record is sent leaves that record alone. Selections in "My presets"
 * are also kept by name and tree generation, so they can be found again after a rescan renumbers
 * the tree.
 */
#include "ZUBPresetManager.h"

#include "ZUBIndexSpace.h"
#include "ZUBMasterController.h"
#include "ZUBParameters.h"
#include "ZUBPresetLibrary.h"
#include "ZUBSettings.h"
#include "ZUBValueRules.h"
#include "ZUBWin32.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Leaves the last byte of a record's name for the terminating zero.
constexpr int32_t kMaxNameLength = kPresetNameBytes - 1; // 23

int32_t ringNext(int32_t index)
{
    return (index + 1) % kUndoRingSize;
}

int32_t ringPrevious(int32_t index)
{
    // Adding the ring size before the modulo keeps the result non-negative: 0 becomes 31, not -1.
    return (index + kUndoRingSize - 1) % kUndoRingSize;
}

void setRecordName(PresetRecord* record, const char* name)
{
    // Zeroing first pads and terminates the name; strnlen limits the copy to 23 bytes, so a longer
    // name is cut and byte 23 stays zero.
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, name, strnlen(name, kMaxNameLength));
}

// Rounded to 0.0001, the resolution below which a change makes no undo step.
int64_t undoResolution(double value)
{
    // Example: 0.50004 gives 5000.9, truncated to 5000, the same as 0.5 (5000.5 to 5000), so that
    // change opens no step.
    return int64_t(value * 10000.0 + 0.5);
}

bool valuesDiffer(const PresetRecord& a, const PresetRecord& b)
{
    // Compared byte for byte, so any change of bits counts, even one below the undo resolution.
    return std::memcmp(a.values, b.values, sizeof a.values) != 0;
}

} // namespace

ZUBPresetManager::ZUBPresetManager(ZUBMasterController* masterController)
    : zoomPercent(gZoomPercent), master(masterController)
{
    // The library is built once per process; the counter lets the last destroyed manager free it.
    if (!ZUBPresetLibrary::libraryBuilt)
        initPresetLibrary();
    ZUBPresetLibrary::presetManagerCount += 1;

    hostStateBuffer = hostStateStorage;
    hostStateBufferSize = kHostStateBufferBytes;

    // Values start at 0.5, so any value the fetched entry does not supply (not in the preset, or
    // an entry that cannot be read) is 0.5.
    for (float& value : setupA.current.values)
        value = 0.5f;
    fetchPresetRecord(kPresetGroupApplication, 0, 0, &setupA.current, false);
    // Both setups start equal to their reference, so neither is marked modified; pointAtSetup must
    // run before anything uses currentRecord.
    setupA.reference = setupA.current;
    setupA.modified = false;
    setupB.current = setupA.current;
    setupB.reference = setupA.current;
    setupB.modified = false;
    pointAtSetup(&setupA);

    loadFactoryBank(this);
    // defaultRecord is taken only after loadFactoryBank has filled bank.
    defaultRecord = bank[0];
    // Notes the first selection and the tree generation, as the base for followUserPresetRescan.
    rememberSelection();
}

ZUBPresetManager::~ZUBPresetManager()
{
    // Writes the process-wide hints and zoom, not this manager's zoomPercent; zoom is stored as
    // factor / 10, e.g. 150 gives 1.5 and is stored as 0.15.
    writeRegistrySetting(kSettingHints, double(gHintsEnabled));
    double zoom = gZoomPercent * 0.01;
    clampZoomFactor(&zoom);
    writeRegistrySetting(kSettingZoom, zoom * 0.1);

    ZUBPresetLibrary::presetManagerCount -= 1;
    // Resets a count that went below zero, then frees the library once no manager is left.
    if (ZUBPresetLibrary::presetManagerCount <= 0) {
        ZUBPresetLibrary::presetManagerCount = 0;
        teardownPresetLibrary();
    }
}

void ZUBPresetManager::pointAtSetup(PresetSlot* slot)
{
    currentRecord = &slot->current;
    referenceRecord = &slot->reference;
    modifiedFlag = &slot->modified;
}

bool ZUBPresetManager::currentDiffersFromReference() const
{
    return valuesDiffer(*currentRecord, *referenceRecord);
}

int32_t ZUBPresetManager::selectedFolderEntryCount() const
{
    const PresetTree* tree = getPresetTree(group);
    // An unknown group, an out-of-range folder or an empty folder slot all count as 0 entries.
    if (tree == nullptr || folder < 0 || folder >= kMaxPresetFolders || tree->folders[folder] == nullptr)
        return 0;
    return tree->folders[folder]->entryCount;
}

namespace {

// The names of a selection's place in the tree as it is now (nothing known outside "My presets").
void takeUserPresetPlace(int32_t group, int32_t folder, int32_t entry, UserPresetPlace& place)
{
    // Every field is reset, so a place outside "My presets" has empty names and entryKnown false;
    // the generation is always taken.
    place = UserPresetPlace{};
    place.generation = ZUBPresetLibrary::userTreeGeneration;
    if (group != kPresetGroupUser)
        return;
    getPresetFolderName(group, folder, place.folderName);
    const char* owner = getUserPresetOwnerFolder(folder, entry);
    // With no owner folder, only the folder name is kept and the entry is not known by name.
    if (owner == nullptr)
        return;
    getPresetEntryName(group, folder, entry, place.entryName);
    std::snprintf(place.ownerFolder, sizeof place.ownerFolder, "%s", owner);
    place.entryKnown = true;
}

// Finds a "My presets" place again by its names when the tree was rescanned since they were
// taken: a folder that is gone becomes "All" with no entry (false), an entry that is gone none.
bool findUserPresetPlace(const UserPresetPlace& place, int32_t& folder, int32_t& entry)
{
    // Same generation: the numbers still name the same presets and are left as they are.
    if (place.generation == ZUBPresetLibrary::userTreeGeneration)
        return true;
    const int32_t found = findUserPresetFolder(place.folderName, folder == 0);
    if (found < 0) {
        folder = 0;
        entry = -1;
        return false;
    }
    folder = found;
    // Entry -1 stays -1; any other entry is looked up by name only when its name was taken.
    if (entry >= 0)
        entry = place.entryKnown ? findUserPresetEntry(folder, place.entryName, place.ownerFolder) : -1;
    return true;
}

} // namespace

void ZUBPresetManager::restoreSelection(int32_t g, int32_t f, int32_t e, const UserPresetPlace& place,
                                        bool apply)
{
    // "My presets" is rescanned only when the selection moves into it from another group.
    const bool rescan = g != group && g == kPresetGroupUser;
    group = g;
    folder = f;
    if (rescan)
        scanUserPresets();
    // "My presets" may have been rescanned since the step was taken: its numbers may now name
    // other presets, so they are found again by name.
    if (g == kPresetGroupUser)
        findUserPresetPlace(place, folder, e);
    // Called from undo and redo while undoRunning is set, so the loadPreset step brackets record
    // nothing.
    loadPreset(group, folder, e, apply);
}

void ZUBPresetManager::selectGroup(int32_t g)
{
    // Reselecting the same group does nothing. Folder and entry are kept as they were.
    if (g == group)
        return;
    beginUndoStep();
    group = g;
    endUndoStep();
    if (g == kPresetGroupUser)
        scanUserPresets();
    rememberSelection();
}

void ZUBPresetManager::selectFolder(int32_t f)
{
    // Reselecting the same folder opens a step that endUndoStep drops again.
    beginUndoStep();
    folder = f;
    endUndoStep();
    rememberSelection();
}

void ZUBPresetManager::selectEntry(int32_t e)
{
    selectPreset(group, folder, e);
}

void ZUBPresetManager::selectPreset(int32_t g, int32_t f, int32_t e)
{
    loadPreset(g, f, e, true);
}

void ZUBPresetManager::loadPreset(int32_t g, int32_t f, int32_t e, bool apply)
{
    // The step must be opened before currentRecord is overwritten, so it keeps the record as it
    // was.
    beginUndoStep();
    group = g;
    folder = f;
    entry = e;
    // keepOnBrowse is true, so browsing factory groups keeps the flagged values.
    fetchPresetRecord(group, folder, e, currentRecord, true);
    *referenceRecord = *currentRecord;
    *modifiedFlag = false;
    // Even when the selection is unchanged the entry is fetched again, but endUndoStep then drops
    // the step.
    if (apply)
        applyRecord(currentRecord);
    endUndoStep();
    rememberSelection();
}

void ZUBPresetManager::selectNextEntry()
{
    followUserPresetRescan();
    const int32_t count = selectedFolderEntryCount();
    // Example: count 5 and entry 4 keeps entry 4; an empty folder (count 0) selects -1; entry -1
    // moves to 0.
    selectEntry(entry + 1 < count ? entry + 1 : count - 1);
}

void ZUBPresetManager::selectPreviousEntry()
{
    followUserPresetRescan();
    // Entries 1, 0 and -1 all lead to entry 0.
    selectEntry(entry - 1 > 0 ? entry - 1 : 0);
}

void ZUBPresetManager::rememberSelection()
{
    remembered.group = group;
    remembered.folder = folder;
    remembered.entry = entry;
    takeUserPresetPlace(group, folder, entry, remembered.place);
}

void ZUBPresetManager::followUserPresetRescan()
{
    const RememberedSelection& r = remembered;
    if (r.place.generation == ZUBPresetLibrary::userTreeGeneration)
        return;
    // Only numbers this manager set itself can be followed: one set from outside (a paste sets
    // entry -1) has no name here.
    if (group == kPresetGroupUser && r.group == group && folder == r.folder) {
        // The entry is looked up only if it is still the remembered one; otherwise -1 is passed
        // and the entry is kept, unless the folder is gone and the selection falls back to "All"
        // with no entry.
        int32_t followed = entry == r.entry ? entry : -1;
        if (!findUserPresetPlace(r.place, folder, followed) || entry == r.entry)
            entry = followed;
    }
    // Taking the current generation makes later calls return early until the next rescan.
    rememberSelection();
}

void ZUBPresetManager::switchSetup(bool toB)
{
    // Records no undo step.
    pointAtSetup(toB ? &setupB : &setupA);
    applyRecord(currentRecord);
}

void ZUBPresetManager::copyAB(bool aToB)
{
    // The whole slot is copied, reference and modified mark included; the pointers stay put, so
    // when the target is the active setup its new record is not heard until applied.
    if (aToB)
        setupB = setupA;
    else
        setupA = setupB;
}

void ZUBPresetManager::beginUndoStep()
{
    if (undoRunning)
        return;
    // The new step goes after the newest one and the cursor moves onto it.
    undoNewest = undoCursor = ringNext(undoNewest);
    UndoStep& step = undoSteps[undoNewest];
    step.kind = kUndoKindSelection;
    step.groupBefore = group;
    step.folderBefore = folder;
    step.entryBefore = entry;
    takeUserPresetPlace(group, folder, entry, step.placeBefore);
    step.before = *currentRecord;
    // The after selection stays -1 until endUndoStep closes the step.
    step.groupAfter = step.folderAfter = step.entryAfter = -1;
    // When the ring is full, oldest moves on; cursor == oldest means nothing to undo, so 31 steps
    // stay undoable. Example: 32 steps from 0 bring newest back to 0, and oldest becomes 1.
    if (undoNewest == undoOldest)
        undoOldest = ringNext(undoOldest); // the oldest step is lost
}

void ZUBPresetManager::endUndoStep()
{
    if (undoRunning)
        return;
    UndoStep& step = undoSteps[undoNewest];
    step.groupAfter = group;
    step.folderAfter = folder;
    step.entryAfter = entry;
    takeUserPresetPlace(group, folder, entry, step.placeAfter);
    // The step is kept only if group, folder or entry changed.
    if (step.groupAfter == step.groupBefore && step.folderAfter == step.folderBefore &&
        step.entryAfter == step.entryBefore)
        undoNewest = undoCursor = ringPrevious(undoNewest); // nothing changed: drop the step
}

void ZUBPresetManager::trackParameterChange(int32_t index, double value)
{
    const std::optional<double> taken = dropNaNAndClamp(value);
    // A value the rule rejects, or an index out of range, ignores the call entirely.
    if (index < 0 || index >= parameterCount || !taken)
        return;
    const double limited = *taken;
    const auto v = float(limited);
    // Records only outside apply and undo, and only when the value changes at 0.0001 resolution.
    if (!applying && !undoRunning &&
        undoResolution(currentRecord->values[index]) != undoResolution(limited)) {
        const uint32_t now = GetTickCount();
        // Unsigned subtraction survives the tick count wrapping: last 0xFFFFFFF0 and now 0x10 give
        // 32 ms.
        const uint32_t elapsed = now - lastChangeTick;
        lastChangeTick = now;
        // The tick is renewed on each recorded change, so a drag with changes 20 ms apart stays
        // one step however long it lasts.
        if (elapsed > kUndoCoalesceMs) {
            // A new step; the steps beyond the cursor are abandoned.
            undoNewest = undoCursor = ringNext(undoCursor);
            UndoStep& step = undoSteps[undoNewest];
            // Clears leftovers of an older step held in this slot.
            step = UndoStep{};
            step.kind = kUndoKindParameter;
            step.before = *currentRecord;
            step.after = *currentRecord;
            step.after.values[index] = v;
            if (undoNewest == undoOldest)
                undoOldest = ringNext(undoOldest);
        } else {
            // The step's before record keeps the values from before the first change.
            undoSteps[undoNewest].after.values[index] = v; // one knob movement, one step
        }
    }
    // While applying, the record is the source of the sent values and is not changed.
    if (!applying) {
        currentRecord->values[index] = v;
        *modifiedFlag = currentDiffersFromReference();
    }
}

void ZUBPresetManager::undo()
{
    // Keeps the loads below from recording steps and trackParameterChange from recording.
    undoRunning = true;
    // cursor == oldest means nothing is left to undo.
    if (undoCursor != undoOldest) {
        const UndoStep step = undoSteps[undoCursor];
        // A selection step takes back its selection without applying the entry: the host hears the
        // record the step started from, once.
        if (step.kind == kUndoKindSelection)
            restoreSelection(step.groupBefore, step.folderBefore, step.entryBefore, step.placeBefore, false);
        // The reference stays what restoreSelection fetched, so the modified mark compares the
        // restored values with that entry.
        applyRecord(&step.before);
        // What is heard is what the manager holds: saving or copying now gives the same values.
        *currentRecord = step.before;
        *modifiedFlag = currentDiffersFromReference();
        undoCursor = ringPrevious(undoCursor);
    }
    undoRunning = false;
}

void ZUBPresetManager::redo()
{
    undoRunning = true;
    // Nothing to redo when the cursor is at the newest step; the cursor advances before the step
    // is read.
    if (undoCursor != undoNewest) {
        undoCursor = ringNext(undoCursor);
        const UndoStep step = undoSteps[undoCursor];
        // beginUndoStep fills no after record, so a selection is redone by fetching the entry from
        // the library again.
        if (step.kind == kUndoKindSelection) {
            // The fetched entry is applied and becomes current.
            restoreSelection(step.groupAfter, step.folderAfter, step.entryAfter, step.placeAfter, true);
        } else {
            applyRecord(&step.after);
            *currentRecord = step.after;
            *modifiedFlag = currentDiffersFromReference();
        }
    }
    undoRunning = false;
}

void ZUBPresetManager::applyRecord(const PresetRecord* record)
{
    if (master == nullptr || record == nullptr)
        return;
    const PresetRecord values = *record; // the record may change while the host hears of it
    applying = true;
    // The values are sent between the group-begin and group-end indexes, in index order.
    master->setParameter(kIndexGroupBegin, 1.0);
    for (int32_t i = 0; i < kPresetValueCount; ++i)
        master->setParameter(i, double(values.values[i]));
    master->setParameter(kIndexGroupEnd, 1.0);
    applying = false;
}

double ZUBPresetManager::getZoomFactor() const
{
    // Uses this manager's zoom percent, not the process-wide one.
    double factor = zoomPercent * 0.01;
    clampZoomFactor(&factor);
    return factor;
}

void ZUBPresetManager::setZoomFactor(double factor)
{
    clampZoomFactor(&factor);
    // Example: 1.234 gives 123.9 and becomes 123 percent, stored as setting value 0.123.
    const auto percent = int32_t(factor * 100.0 + 0.5);
    zoomPercent = percent;
    gZoomPercent = percent;
    double stored = percent * 0.01;
    clampZoomFactor(&stored);
    writeRegistrySetting(kSettingZoom, stored * 0.1);
}

int32_t ZUBPresetManager::writeHostState(void** out)
{
    return writeBankChunk(bank, currentRecord, hostBypass, zoomPercent, hostStateBuffer, out);
}

bool ZUBPresetManager::restoreHostState(const uint8_t* header, const uint8_t* chunks, int32_t chunkBytes,
                                        bool swapped)
{
    // No field of the manager is touched before the image is accepted.
    const BankChunkResult result = readBankChunk(header, chunks, chunkBytes, swapped, bank, &defaultRecord);
    if (!result.valid)
        return false;
    hostBypass = result.hostBypass;
    if (result.hasZoom)
        zoomPercent = result.zoomPercent;
    // The pointers go back to setup A, and both setups take the restored program, unmodified;
    // nothing is applied and no undo step is recorded.
    pointAtSetup(&setupA);
    const PresetRecord& restored = bank[result.program];
    setupA.current = setupA.reference = restored;
    setupB.current = setupB.reference = restored;
    setupA.modified = setupB.modified = false;
    // The record came from no library entry; group and folder are kept.
    entry = -1;
    rememberSelection();
    return true;
}

void fetchPresetRecord(int32_t group, int32_t folder, int32_t entry, PresetRecord* out, bool keepOnBrowse)
{
    if (out == nullptr)
        return;
    const PresetTree* tree = getPresetTree(group);
    const PresetEntry* found = nullptr;
    // Any failed bound leaves found null, which is handled as an entry that cannot be read.
    if (tree != nullptr && folder >= 0 && folder < kMaxPresetFolders && entry >= 0 &&
        entry < kMaxPresetEntries && tree->folders[folder] != nullptr)
        found = tree->folders[folder]->entries[entry];
    double values[kPresetValueCount];
    // On failure only the name changes; out keeps its earlier values.
    if (found == nullptr || !readPresetEntryValues(found, values)) {
        setRecordName(out, kErrorLoadingPresetName);
        return;
    }
    // Only the application and designer groups keep the flagged values while browsing.
    const bool factoryGroup = group == kPresetGroupApplication || group == kPresetGroupDesigner;
    for (int32_t i = 0; i < kPresetValueCount; ++i) {
        const int32_t flags = getParameterFlags(i);
        // Values not in presets keep what out already held.
        if ((flags & kParamFlagInPreset) == 0)
            continue;
        if (keepOnBrowse && factoryGroup && (flags & kParamFlagKeepOnBrowse) != 0)
            continue; // browsing keeps the user's output level, mix and bypass
        out->values[i] = float(values[i]);
    }
    char name[kPresetEntryNameBytes];
    getPresetEntryName(group, folder, entry, name);
    setRecordName(out, name);
}

void loadFactoryBank(ZUBPresetManager* manager)
{
    if (manager == nullptr)
        return;
    for (int32_t i = 0; i < kPresetBankSize; ++i) {
        const FactoryPreset& preset = getFactoryPreset(i);
        const size_t length = std::strlen(preset.name);
        // A too-long name is only reported; setRecordName then cuts it to 23 bytes.
        if (length > size_t(kMaxNameLength)) {
            static const char stars[] = "*********************************************************";
            std::fprintf(stderr, "\n%s\nWARNING: preset name is too long!\n%ld chars\n***  %s ***\n%s\n",
                         stars, long(length), preset.name, stars);
        }
        PresetRecord& record = manager->factoryRecords[i];
        setRecordName(&record, preset.name);
        for (int32_t v = 0; v < kPresetValueCount; ++v)
            record.values[v] = preset.values[v];
    }
    // bank is filled only after every factory record is built; the clipboard starts as factory
    // preset 0.
    for (int32_t i = 0; i < kPresetBankSize; ++i)
        manager->bank[i] = manager->factoryRecords[i];
    manager->clipboardRecord = manager->factoryRecords[0];
}

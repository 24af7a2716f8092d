#pragma once

#include "PresetRecord.h"
#include "ZUBPresetFormats.h"
#include "ZUBPresetLibrary.h"

#include <cstdint>

class ZUBMasterController;

// One of the two setups A and B of a preset manager.
struct PresetSlot
{
    PresetRecord current;
    PresetRecord reference; // the record as it was loaded, for the modified mark
    bool modified;
};

// A place in the "My presets" tree by name, so that its folder and entry numbers can be found
// again after a rescan renumbered them (a file saved, deleted or renamed, another instance's scan).
struct UserPresetPlace
{
    uint32_t generation = 0; // the tree's userTreeGeneration when the names were taken
    char folderName[kPresetFolderNameBytes] = {};
    char entryName[kPresetEntryNameBytes] = {};
    char ownerFolder[kPresetFolderNameBytes] = {};
    bool entryKnown = false;
};

// One step of the undo ring.
struct UndoStep
{
    PresetRecord after;
    PresetRecord before;
    uint8_t kind; // kUndoKindSelection or kUndoKindParameter
    int32_t groupBefore, folderBefore, entryBefore;
    int32_t groupAfter, folderAfter, entryAfter; // -1 while the step is open
    UserPresetPlace placeBefore, placeAfter;     // selection steps in "My presets"
};

constexpr uint8_t kUndoKindParameter = 0;
constexpr uint8_t kUndoKindSelection = 1;
constexpr int32_t kUndoRingSize = 32;    // at most 31 steps can be undone
constexpr uint32_t kUndoCoalesceMs = 50; // changes closer than this join one step
constexpr int32_t kPresetBankSize = 8;

// The per-instance preset state: selection in the library, the current record of the active
// setup with its reference and modified mark, setups A and B, the undo ring, the program bank of
// the host state, the factory records, the clipboard record, zoom and host bypass.
// Every value it applies goes out through master->setParameter. GUI thread only.
class ZUBPresetManager
{
public:
    // Builds the process-wide preset library when it is the first manager. Applies nothing.
    explicit ZUBPresetManager(ZUBMasterController* master);
    // Writes settings 45 and 47 from the process-wide values; the last manager frees the library.
    ~ZUBPresetManager();

    ZUBPresetManager(const ZUBPresetManager&) = delete;
    ZUBPresetManager& operator=(const ZUBPresetManager&) = delete;

    // Selection. Each opens an undo step that is dropped again when the selection did not change.
    void selectGroup(int32_t g);
    void selectFolder(int32_t f);
    // Fetches the entry (keeping Output, Mix and Bypass for factory presets), makes it the current
    // and reference record and applies it.
    void selectEntry(int32_t e);
    // A preset picked in the browser: group, folder and entry change in one undo step, so undo
    // goes straight back to the preset that was loaded before. The caller lists the group it picks
    // from (no rescan here: the numbers are those of the tree the user saw).
    void selectPreset(int32_t g, int32_t f, int32_t e);
    // Both first follow a rescan of "My presets" (followUserPresetRescan).
    void selectNextEntry();     // stops at the last entry of the folder
    void selectPreviousEntry(); // stops at entry 0
    // After a rescan of "My presets" (a Save here or in another instance renumbers it), finds the
    // selected folder and entry again by name; an entry that is gone becomes -1 (none), a folder
    // that is gone "All". Nothing when the tree was not rebuilt since the selection was made.
    void followUserPresetRescan();

    // Points currentRecord/referenceRecord/modifiedFlag at setup B (toB) or A and applies it.
    void switchSetup(bool toB);
    // Copies setup A over B (aToB) or B over A; applies nothing.
    void copyAB(bool aToB);

    // History. After undo and redo the current record holds what was applied.
    void undo();
    void redo();
    void beginUndoStep();
    void endUndoStep();
    // Called by the binding's setParameter for indexes with kParamFlagInPreset.
    void trackParameterChange(int32_t index, double value);

    // Sends 58, the record's values 0..7 and 59 through the master.
    void applyRecord(const PresetRecord* record);

    // Zoom: the manager's zoom percent as a factor 0.7..4.0, and setting it (also the
    // process-wide zoom and setting 47).
    double getZoomFactor() const;
    void setZoomFactor(double factor);

    // Host state. Writes the bank image (bank[0] = current record) into hostStateBuffer; returns
    // 1321 with *out = hostStateBuffer.
    int32_t writeHostState(void** out);
    // Reads a bank image (header at image offset 8, chunks from 49) and makes its current program
    // the current and reference record of both setups; entry becomes -1. False when the image was
    // rejected (nothing changed).
    bool restoreHostState(const uint8_t* header, const uint8_t* chunks, int32_t chunkBytes, bool swapped);

    // The entry count of the selected folder, 0 when it does not exist.
    int32_t selectedFolderEntryCount() const;
    // Whether the current record's eight values differ (bit for bit) from the reference's.
    bool currentDiffersFromReference() const;

    // Selected library position; entry is -1 after a bank image or a paste.
    int32_t group = 0;
    int32_t folder = 0;
    int32_t entry = 0;
    bool applying = false;    // set while applyRecord sends a record
    bool undoRunning = false; // set while undo or redo runs
    UndoStep undoSteps[kUndoRingSize] = {};
    int32_t undoOldest = 0;
    int32_t undoNewest = 0;
    int32_t undoCursor = 0;
    uint32_t lastChangeTick = 0;
    PresetSlot setupA = {};
    PresetSlot setupB = {};
    PresetRecord* currentRecord = nullptr; // point into the active setup
    PresetRecord* referenceRecord = nullptr;
    bool* modifiedFlag = nullptr;
    uint8_t* hostStateBuffer = nullptr; // kHostStateBufferBytes, owned
    int32_t hostStateBufferSize = 0;
    PresetRecord bank[kPresetBankSize] = {};
    PresetRecord defaultRecord = {}; // factory preset 0, taken at construction
    PresetRecord factoryRecords[kPresetBankSize] = {};
    PresetRecord clipboardRecord = {}; // scratch record of Copy and Paste
    int32_t parameterCount = kPresetValueCount;
    int32_t zoomPercent = 100;
    int32_t hostBypass = 0;                // internal index 17
    ZUBMasterController* master = nullptr; // not owned

private:
    void pointAtSetup(PresetSlot* slot);
    // Undo and redo: back to a step's group and folder, then the entry as selectEntry loads it
    // (numbers in "My presets" found again by name after a rescan); applied only when `apply` is
    // set: undo applies the record the step started from instead, so the host hears one record.
    void restoreSelection(int32_t g, int32_t f, int32_t e, const UserPresetPlace& place, bool apply);
    // selectPreset, with the fetched record applied or not.
    void loadPreset(int32_t g, int32_t f, int32_t e, bool apply);
    // Notes the selection by its names in the tree as it is now.
    void rememberSelection();

    uint8_t hostStateStorage[kHostStateBufferBytes] = {};

    // The selection as last made here, by number and by name, and the tree it was made in.
    struct RememberedSelection
    {
        int32_t group = -1, folder = -1, entry = -1;
        UserPresetPlace place;
    };
    RememberedSelection remembered;
};

// Fills `out` with the values of a library entry (keeping Output, Mix and Bypass when
// keepOnBrowse and the group is 0 or 1) and its name; an entry that cannot be read keeps the
// values and gets the name "error loading preset".
void fetchPresetRecord(int32_t group, int32_t folder, int32_t entry, PresetRecord* out, bool keepOnBrowse);
// Fills factoryRecords from the factory table, then bank and clipboardRecord from them.
void loadFactoryBank(ZUBPresetManager* manager);

inline constexpr char kErrorLoadingPresetName[] = "error loading preset";

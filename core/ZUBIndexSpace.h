#pragma once

#include <cstdint>

// The one integer index space shared by the engine, the controllers, the editor and the
// bindings: product parameters, further engine values, control tags and notices. An index
// without a constant here has no meaning; every receiver ignores it.

// Product parameters: normalized values 0..1.
constexpr int32_t kParamOutput = 0;    // "Output": output gain
constexpr int32_t kParamMix = 1;       // "Mix": share of the wet signal
constexpr int32_t kParamDecay = 2;     // "Decay": feedback of the strings
constexpr int32_t kParamDamp = 3;      // "Damp": damping in the strings
constexpr int32_t kParamTranspose = 4; // "Transpose": 49 semitone steps, -24..+24
constexpr int32_t kParamTune = 5;      // "Tune": -100..+100 cents
constexpr int32_t kParamDetune = 6;    // "Detune": spread of the strings
constexpr int32_t kParamBypass = 7;    // product bypass: on at 0.5; strings get no input, ring out

constexpr int32_t kNumParameters = 8;      // indexes 0..7
constexpr int32_t kNumParameterSlots = 17; // indexes 0..16: engine values kept by value tables

// Indexes 8..11 and 15..16 are further engine values, accepted and ignored by this engine.

// Editor control tags and notices.
constexpr int32_t kTagRearPanelLabel = 12;        // front panel's label button: shows the rear panel
constexpr int32_t kTagFrontPanelButton = 13;      // rear panel's button back to the front
constexpr int32_t kTagWebLinkButton = 14;         // rear panel's web button
constexpr int32_t kIndexHostBypass = 17;          // host bypass (VST3 "Bypass"): on at 0.5
constexpr int32_t kTagPresetName = 18;            // preset-bar name field: toggles the browser
constexpr int32_t kTagPresetNudge = 20;           // previous (<= 0.5) or next preset
constexpr int32_t kTagSavePreset = 24;            // "Save"
constexpr int32_t kTagCopyPreset = 37;            // "Copy" into the clipboard value "MemoA"
constexpr int32_t kTagPastePreset = 39;           // "Paste"
constexpr int32_t kIndexCommitReference = 42;     // current record becomes the reference
constexpr int32_t kTagOpenManual = 43;            // configuration menu "Manual:" "Open"
constexpr int32_t kTagHintsFlag = 45;             // hints on (1) or off (0); registry setting 45
constexpr int32_t kIndexZoom = 47;                // GUI zoom factor 0.7..4.0; setting 47 holds it / 10
constexpr int32_t kTagZoomControl = 48;           // preset-bar zoom controls
constexpr int32_t kTagSettingsGroup = 50;         // configuration menu group switch
constexpr int32_t kTagConfigMenu = 51;            // configuration-menu button
constexpr int32_t kIndexReloadNotice = 57;        // host restored the program (1.0) or renamed it (0.0)
constexpr int32_t kIndexGroupBegin = 58;          // a change of several parameters begins
constexpr int32_t kIndexGroupEnd = 59;            // ... and ends
constexpr int32_t kIndexProcessingStopped = 60;   // VST3 heartbeat unchanged for 8 idle ticks
constexpr int32_t kIndexProcessingHeartbeat = 61; // read-only VST3 parameter "Processing"
constexpr int32_t kTagPresetGroupSwitch = 63;     // browser group switch
constexpr int32_t kTagPresetFolderColumn = 64;    // browser folder column
constexpr int32_t kTagPresetColumn = 65;          // browser preset column (select and load)
constexpr int32_t kTagPresetInfo = 66;            // browser status line
constexpr int32_t kTagPresetBrowser67 = 67;       // further browser controls; no action
constexpr int32_t kTagUndoRedo = 69;              // undo (<= 0.5) or redo
constexpr int32_t kTagABSwitch = 70;              // setup A (< 0.5) or B
constexpr int32_t kTagABCopy = 71;                // copy between setups A and B
constexpr int32_t kTagPresetBrowser72 = 72;       // further browser controls; no action
constexpr int32_t kTagPresetBrowser73 = 73;
constexpr int32_t kTagCloseMenus = 75;       // mouse catcher behind an open overlay
constexpr int32_t kTagDesignerLogo = 76;     // designer photo in the browser
constexpr int32_t kTagPresetMenuOpened = 77; // notices echoed to the open editors
constexpr int32_t kTagPresetMenuClosed = 78;
constexpr int32_t kTagConfigMenuOpened = 79;
constexpr int32_t kTagConfigMenuClosed = 80;
constexpr int32_t kIndexShowRearPanel = 81;
constexpr int32_t kIndexShowFrontPanel = 82;

// Bits of getParameterFlags(index).
enum ZUBParamFlags : int32_t
{
    kParamFlagHostParameter = 1, // automatable host parameter; product-side changes are host edits
    kParamFlagReadOnly = 2,      // host may only read it
    kParamFlagKeepOnBrowse = 4,  // keeps its value when factory/designer presets are browsed
    kParamFlagInPreset = 8,      // stored in presets, applied, undo-tracked, compared for "modified"
    kParamFlagHostValue = 16,    // host keeps it but does not show it
};

// Switch-like values count as on from 0.5.
constexpr bool isSwitchOn(double value)
{
    return value >= 0.5;
}

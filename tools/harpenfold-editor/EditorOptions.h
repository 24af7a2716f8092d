#pragma once

// What one run of harpenfold-editor does, as the command line says it.

#include "ParameterSettings.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMinZoomPercent = 70;
constexpr int kMaxZoomPercent = 400;

struct EditorOptions
{
    int zoomPercent = 0;                    // 0: the zoom last chosen in the editor (setting 47)
    std::vector<ParameterSetting> settings; // starting values, in command-line order; later ones win
    uint32_t parentWindow = 0;              // an X window id to open in; 0: a top-level window
    int cycles = 0;                         // open and close the window this often before it stays
    std::string renderPng;                  // not empty: draw the window headless into this PNG file
    bool restored = false;                  // the settings are a restored state's: the preset unmodified
    bool showHelp = false;
};

// Parses the arguments after the program name. On a bad command line returns false with a
// one-line reason in `error`.
bool parseEditorOptions(int argc, const char* const* argv, EditorOptions& options, std::string& error);

// The text printed by --help.
const char* editorUsage();

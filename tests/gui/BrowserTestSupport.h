#pragma once

// What the preset browser's and the configuration menu's tests share: a user preset folder of
// mixed names and cases, where the browser's parts are in window pixels at 100 %, and the texts
// a list shows.

#include "TempHome.h"
#include "ZUBPresetCustomMenu.h"
#include "ZUBPresetFormats.h"
#include "ZUBPresetLibrary.h"

#include "vstgui/CGeometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zubtest {

// The user preset folder's path below the temporary home (the library composes the same).
inline std::string userPresetFolderOf(const std::string& home)
{
    return home + "/Documents/quendra-audio.com/User Presets/ZUB Harpenfold";
}

// A preset file: Decay = decay, every other value a value of its own (user presets set all eight).
inline void writeUserPreset(const std::string& path, const char* name, float decay)
{
    PresetRecord r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    const float values[kPresetValueCount] = {0.125f, 0.375f, decay, 0.625f, 0.875f, 0.25f, 0.75f, 0.0f};
    std::memcpy(r.values, values, sizeof values);
    uint8_t* image = nullptr;
    ASSERT_EQ(writePresetRecord(&r, 0, 100, &image), kSinglePresetImageBytes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image), kSinglePresetImageBytes);
    freePresetImage(image);
}

// Files and sub-folders of mixed names and cases, as "My presets" lists them:
//   folders  All, bass, Pads          (".hidden" is not listed)
//   All      A, b, Bright Pad, Sub, warm   (c.ZUB and notes.txt are not listed)
//   bass     Sub
//   Pads     Bright Pad, warm
inline void makeMixedUserFolder(const std::string& folder)
{
    // Every level of the folder, as the library would make it.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0755);
    for (const std::string& sub :
         {std::string(), std::string("/Pads"), std::string("/bass"), std::string("/.hidden")})
        mkdir((folder + sub).c_str(), 0755);
    writeUserPreset(folder + "/A.zub", "A", 0.11f);
    writeUserPreset(folder + "/b.zub", "b", 0.22f);
    writeUserPreset(folder + "/c.ZUB", "c", 0.9f);
    std::ofstream(folder + "/notes.txt") << "not a preset";
    writeUserPreset(folder + "/Pads/warm.zub", "warm", 0.33f);
    writeUserPreset(folder + "/Pads/Bright Pad.zub", "Bright Pad", 0.44f);
    writeUserPreset(folder + "/bass/Sub.zub", "Sub", 0.55f);
    writeUserPreset(folder + "/.hidden/x.zub", "x", 0.66f);
}

// The texts a list shows, cell by cell.
inline std::vector<std::string> listTexts(ZUBPresetCustomMenu* list)
{
    std::vector<std::string> texts;
    for (int32_t cell = 0; list && cell < list->getCount(); ++cell) {
        char text[ZUBPresetCustomMenu::kTextBytes];
        list->getItemText(cell, text);
        texts.push_back(text);
    }
    return texts;
}

// The browser's parts in window pixels at 100 % (the overlay starts 52 pixels down).
inline VSTGUI::CPoint groupLabelAt(int32_t group)
{
    return VSTGUI::CPoint(75 + 143 * group, 67);
}
inline VSTGUI::CPoint folderCellAt(int32_t row)
{
    return VSTGUI::CPoint(60, 97 + 20 * row);
}
inline VSTGUI::CPoint presetCellAt(int32_t row)
{
    return VSTGUI::CPoint(300, 97 + 20 * row);
}
inline constexpr VSTGUI::CPoint kPresetNameAt(247, 13);
inline constexpr VSTGUI::CPoint kConfigButtonAt(420, 13);
inline constexpr VSTGUI::CPoint kPhotoAt(100, 280);
inline constexpr VSTGUI::CPoint kBesidePhotoAt(15, 280);
inline constexpr VSTGUI::CPoint kStatusMiddleAt(218, 366);
inline constexpr VSTGUI::CPoint kStatusLeftAt(40, 366);

} // namespace zubtest

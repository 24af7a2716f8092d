#pragma once

// A file dialog for one frame: choose a file to open, a file to save, or a folder. It runs
// through the frame's window without blocking: the answer arrives later on the GUI thread (from
// the run loop; on the headless backend before run() returns).
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/VSTGUIBase.h"

#include <functional>
#include <string>
#include <vector>

namespace VSTGUI {

class CFrame;

struct CFileExtension
{
    std::string description; // "ZUB Preset"
    std::string extension;   // without the dot: "zub"
    std::string mimeType;
    int32_t macType = 0;

    CFileExtension() = default;
    CFileExtension(const char* desc, const char* ext, const char* mime = nullptr, int32_t mac = 0)
        : description(desc ? desc : ""), extension(ext ? ext : ""), mimeType(mime ? mime : ""), macType(mac)
    {
    }
    bool operator==(const CFileExtension& o) const
    {
        return description == o.description && extension == o.extension && mimeType == o.mimeType &&
               macType == o.macType;
    }
};

class CNewFileSelector : public CBaseObject
{
public:
    enum Style : int32_t
    {
        kSelectFile = 0,
        kSelectSaveFile = 1,
        kSelectDirectory = 2,
    };

    // A new selector (count 1) for an open frame; null for a null frame or one that is not open.
    static CNewFileSelector* create(CFrame* frame, Style style = kSelectFile);

    // Null texts are empty.
    void setTitle(const char* title) { this->title = title ? title : ""; }
    void setInitialDirectory(const char* path) { initialDirectory = path ? path : ""; }
    void setDefaultSaveName(const char* name) { defaultSaveName = name ? name : ""; }
    // Makes ext the pre-selected type, adding it to the list when missing.
    void setDefaultExtension(const CFileExtension& ext);
    void addFileExtension(const CFileExtension& ext);
    void setAllowMultiFileSelection(bool state) { allowMultiple = state; }

    // Called once with the answer: confirmed true when the user chose (the selected files are
    // then set), false when the dialog was cancelled, failed or its frame closed.
    using Callback = std::function<void(CNewFileSelector* selector, bool confirmed)>;

    // Starts the dialog and returns at once. True when it runs: done is then called exactly once
    // and the selector keeps itself alive until then. False, and done is never called, when the
    // frame is closed, a dialog of this selector or of the frame is already open, or the dialog
    // cannot run (no display, no dialog program: a message goes to standard error).
    bool run(Callback done);
    // True from a successful run() until its answer.
    bool isRunning() const { return running; }
    uint32_t getNumSelectedFiles() const { return static_cast<uint32_t>(selected.size()); }
    // The selected path (UTF-8), null for an index out of range.
    const char* getSelectedFile(uint32_t index) const;

    // --- the request, as backends read it ---
    Style getStyle() const { return style; }
    const std::string& getTitle() const { return title; }
    const std::string& getInitialDirectory() const { return initialDirectory; }
    const std::string& getDefaultSaveName() const { return defaultSaveName; }
    const std::vector<CFileExtension>& getExtensions() const { return extensions; }
    // Index into getExtensions() of the default type, -1 without one.
    int32_t getDefaultExtensionIndex() const { return defaultExtension; }
    bool getAllowMultiFileSelection() const { return allowMultiple; }

private:
    CNewFileSelector(CFrame* frame, Style style);
    ~CNewFileSelector() override;

    CFrame* frame;
    Style style;
    std::string title;
    std::string initialDirectory;
    std::string defaultSaveName;
    std::vector<CFileExtension> extensions;
    std::vector<std::string> selected;
    int32_t defaultExtension = -1;
    bool allowMultiple = false;
    bool running = false;
};

} // namespace VSTGUI

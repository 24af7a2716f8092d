#pragma once

// Save, from the click to the file: the name proposed to the save dialog, the dialog's answer, a
// second question before a file the dialog did not confirm is replaced, the write, and the
// messages that tell the user of a failure. It reaches the window, the files and the user only
// through small interfaces (Window here, ZUBPresetFileStore, ZUBMessageBox), so it runs the same
// without a window.
//
// One dialog at a time: a Save while one is open does nothing. An answer is used only by the
// opening of the window and the preset manager that asked: one that arrives after the window
// closed (or opened again, or was given another manager) is dropped. The file holds the record
// current when the answer arrives. GUI thread only.

#include "ZUBFileDialog.h"

class ZUBMessageBox;
class ZUBPresetFileStore;
class ZUBPresetManager;

class ZUBPresetSaveFlow
{
public:
    // The window Save runs in.
    class Window
    {
    public:
        virtual ~Window() = default;
        // Starts the save dialog (contract in ZUBFileDialog.h): true when it started; the
        // completion hears the answer later, or already before this returns.
        virtual bool saveFileDialog(const char* title, const char* initialFolder, const char* defaultFileName,
                                    const char* filterDescription, const char* extension,
                                    ZUBFileDialogCompletion* completion) = 0;
        // The preset manager of the window as it is now: null while it is closed.
        virtual ZUBPresetManager* openManager() = 0;
        // A preset file was written, or a write was tried: the lists of presets follow.
        virtual void presetFilesChanged() = 0;
    };

    ZUBPresetSaveFlow(Window& window, ZUBPresetFileStore& files, ZUBMessageBox& messages);
    // The window cancels its dialog before it goes; one still open here is a broken contract.
    ~ZUBPresetSaveFlow();

    ZUBPresetSaveFlow(const ZUBPresetSaveFlow&) = delete;
    ZUBPresetSaveFlow& operator=(const ZUBPresetSaveFlow&) = delete;

    // The Save click: the dialog in folder, proposing the current record's name as a file name.
    // Nothing without a manager and its current record, or while a dialog is open.
    void start(ZUBPresetManager* manager, const char* folder);
    // Each time the window opens: no answer to a dialog of an earlier opening is used.
    void windowOpened();

private:
    class Answer : public ZUBFileDialogCompletion
    {
    public:
        explicit Answer(ZUBPresetSaveFlow* flow) : flow(flow) {}
        void fileDialogFinished(const char* path) override;

    private:
        ZUBPresetSaveFlow* flow;
    };

    void ask(const char* folder, const char* fileName);
    void answered(const char* path);
    void write(ZUBPresetManager& manager, const char* chosen);

    Window& window;
    ZUBPresetFileStore& files;
    ZUBMessageBox& messages;
    Answer answer{this};
    bool dialogOpen = false;
    ZUBPresetManager* askingManager = nullptr;
};

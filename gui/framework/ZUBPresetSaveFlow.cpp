#include "ZUBPresetSaveFlow.h"

#include "ZUBDebugCheck.h"
#include "ZUBMessageBox.h"
#include "ZUBPresetFileSaver.h"
#include "ZUBPresetFormats.h"
#include "ZUBPresetManager.h"
#include "ZUBTextCopy.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr char kSaveTitle[] = "Save preset";

} // namespace

void ZUBPresetSaveFlow::Answer::fileDialogFinished(const char* path)
{
    flow->answered(path);
}

ZUBPresetSaveFlow::ZUBPresetSaveFlow(Window& window, ZUBPresetFileStore& files, ZUBMessageBox& messages)
    : window(window), files(files), messages(messages)
{
}

ZUBPresetSaveFlow::~ZUBPresetSaveFlow()
{
    // An answer after this would reach a dead flow.
    if (dialogOpen)
        ZUB_REPORT_REFUSAL("a save dialog still open when its window goes");
}

void ZUBPresetSaveFlow::windowOpened()
{
    // A dialog of an earlier opening must have been cancelled when that window closed; should its
    // answer still come, it finds no dialog open and is refused.
    if (dialogOpen) {
        ZUB_REPORT_REFUSAL("a save dialog of the window's last opening still open");
        dialogOpen = false;
    }
}

void ZUBPresetSaveFlow::start(ZUBPresetManager* manager, const char* folder)
{
    if (!manager || !manager->currentRecord)
        return;
    if (dialogOpen)
        return; // further clicks wait for the open dialog's answer
    askingManager = manager;
    char name[kPresetNameBytes];
    copyNameField(name, manager->currentRecord->name, sizeof name);
    char proposed[kPresetPathPartBytes];
    makePresetFileName(name, proposed, sizeof proposed);
    ask(folder, proposed);
}

void ZUBPresetSaveFlow::ask(const char* folder, const char* fileName)
{
    dialogOpen = true;
    const bool started = window.saveFileDialog(kSaveTitle, folder, fileName, "ZUB Preset", "zub", &answer);
    // A dialog that answered before the call returned is over already.
    if (!started && dialogOpen) {
        dialogOpen = false;
        messages.showError(kSaveTitle, "The preset could not be saved: the save dialog could not be shown.");
    }
}

void ZUBPresetSaveFlow::answered(const char* path)
{
    ZUB_REFUSE_IF(!dialogOpen); // an answer to no dialog
    dialogOpen = false;
    if (!path)
        return; // cancelled
    // While the dialog was open the window may have closed (and opened again) or the instance
    // may have gone: then the answer belongs to nobody.
    ZUBPresetManager* manager = window.openManager();
    if (!manager || manager != askingManager)
        return;
    write(*manager, path);
}

void ZUBPresetSaveFlow::write(ZUBPresetManager& manager, const char* chosen)
{
    ZUBPresetSaveTarget target;
    const char* refused = nullptr;
    switch (resolvePresetSavePath(chosen, &target)) {
    case ZUBPresetPathCheck::ok:
        break;
    case ZUBPresetPathCheck::notFullPath:
        refused = "not a full path";
        break;
    case ZUBPresetPathCheck::noFileName:
        refused = "no file name was given";
        break;
    case ZUBPresetPathCheck::tooLong:
        refused = "the path is too long";
        break;
    }
    if (refused) {
        messages.showError(kSaveTitle,
                           (std::string("The preset was not saved: ") + refused + ":\n" + chosen).c_str());
        return;
    }
    if (target.extensionAdded && files.exists(target.path)) {
        // The dialog confirmed a name without ".zub"; the file with it exists and nobody agreed to
        // replace it: ask again with the full name, in the same folder.
        const std::string folder(target.path, target.fileNameOffset);
        ask(folder.c_str(), target.path + target.fileNameOffset);
        return;
    }
    uint8_t* image = nullptr;
    const int32_t size =
        writePresetRecord(manager.currentRecord, manager.hostBypass, manager.zoomPercent, &image);
    int error = ENOMEM;
    if (size == kSinglePresetImageBytes && image)
        error = files.writeReplacing(target.path, image, static_cast<size_t>(size));
    freePresetImage(image);
    if (error != 0)
        messages.showError(kSaveTitle, (std::string("The preset could not be saved:\n") + target.path + "\n" +
                                        std::strerror(error))
                                           .c_str());
    window.presetFilesChanged();
}

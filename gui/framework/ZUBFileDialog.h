#pragma once

// The answer of a file dialog that a window shows without blocking the host's GUI thread.
//
// A window's openFileDialog / saveFileDialog (ZUBPresetBarEditor) only starts the dialog: the
// host's loop keeps running (idle ticks, other windows) and the answer arrives later, on the GUI
// thread, through the completion the caller handed over. The contract, for both sides:
//
// - Start: the window's dialog call answers true when it started the dialog. From then on the
//   window keeps the completion pointer (it does not own it) and calls fileDialogFinished on it
//   exactly once. It answers false when it could not start one (no open window, no file
//   selector); then it never calls the completion.
// - The answer may come at any later time, or already before the dialog call returns (a toolkit
//   that answers at once); the caller must be ready for both.
// - Cancel: the user's cancel, a failed dialog, and the window closing or being destroyed all end
//   the dialog with fileDialogFinished(nullptr). A window that closes or goes while a dialog is
//   open cancels it and reports that before its close (or destructor) returns: no answer ever
//   arrives after the window closed.
// - A window runs at most one dialog per completion at a time; the completion may start the next
//   one from inside fileDialogFinished.
// - A save dialog returns a path only when the user confirmed it, and asks before it returns the
//   path of a file that exists (the user's confirmation to replace that very file).

class ZUBFileDialogCompletion
{
public:
    virtual ~ZUBFileDialogCompletion() = default;

    // [GUI thread] The chosen path (UTF-8, zero-terminated, valid only during the call), or null
    // when the dialog was cancelled by the user or by its window, or failed.
    virtual void fileDialogFinished(const char* path) = 0;
};

/*
 * Runs a file dialog as a separate program and turns its answer into a callback. arguments() turns
 * a selector's request into the program's command line. start() launches it with its standard
 * output piped and registers that pipe with the run loop, and onEvent() collects the output until
 * the pipe ends. After that, poll() waits for the process to be reaped and deliver() splits the
 * output into paths for the callback; cancel() kills the process and answers false instead. Both
 * move the callback out before calling it, so together they call it at most once.
 */
#include "X11FileDialog.h"

#include "X11Display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VSTGUI::X11 {

namespace {

// A path list longer than this is not an answer.
constexpr size_t kMaxOutput = 1 << 20;

// Text for one field of a filter: the program splits filters at '|'.
std::string filterText(std::string s)
{
    // Each '|' and newline becomes a space, so a text cannot split a filter; e.g. "Audio | Wave"
    // becomes "Audio   Wave".
    for (char& c : s)
        if (c == '|' || c == '\n')
            c = ' ';
    return s;
}

} // namespace

std::vector<std::string> FileDialog::arguments(const CNewFileSelector& selector)
{
    std::vector<std::string> args = {"zenity", "--file-selection"};
    if (!selector.getTitle().empty())
        args.push_back("--title=" + selector.getTitle());
    // Multiple selection is offered only when not saving, and the default save name below is used
    // only when saving.
    const bool save = selector.getStyle() == CNewFileSelector::kSelectSaveFile;
    if (selector.getStyle() == CNewFileSelector::kSelectDirectory)
        args.emplace_back("--directory");
    if (save) {
        args.emplace_back("--save");
        args.emplace_back("--confirm-overwrite");
    } else if (selector.getAllowMultiFileSelection()) {
        args.emplace_back("--multiple");
        // The newline separator matches parseOutput, which splits the output at '\n'.
        args.emplace_back("--separator=\n");
    }
    std::string folder = selector.getInitialDirectory();
    // A trailing slash lets folder and name join into one path; e.g. "/home/u" with the name
    // "a.wav" gives --filename=/home/u/a.wav.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string name = save ? selector.getDefaultSaveName() : std::string();
    if (!folder.empty() || !name.empty())
        args.push_back("--filename=" + folder + name);
    // The default type first: the program pre-selects the first filter.
    const std::vector<CFileExtension>& types = selector.getExtensions();
    // Holds pointers into types. The default type, when its index is in range, goes first and is
    // skipped when met again; e.g. A,B,C with default 1 give B,A,C, and a negative or too large
    // index keeps the given order.
    std::vector<const CFileExtension*> ordered;
    if (selector.getDefaultExtensionIndex() >= 0 &&
        size_t(selector.getDefaultExtensionIndex()) < types.size())
        ordered.push_back(&types[size_t(selector.getDefaultExtensionIndex())]);
    for (const CFileExtension& t : types)
        if (ordered.empty() || &t != ordered.front())
            ordered.push_back(&t);
    for (const CFileExtension* t : ordered) {
        const std::string ext = filterText(t->extension);
        // An empty extension, or one holding a space (including a '|' or newline replaced above),
        // gives no filter.
        if (ext.empty() || ext.find(' ') != std::string::npos)
            continue;
        const std::string pattern = "*." + ext;
        // Without a description the pattern is its own label, e.g. "*.wav | *.wav".
        const std::string description = t->description.empty() ? pattern : filterText(t->description);
        args.push_back("--file-filter=" + description + " | " + pattern);
    }
    return args;
}

std::vector<std::string> FileDialog::parseOutput(const std::string& output)
{
    std::vector<std::string> paths;
    size_t start = 0;
    // Empty pieces are dropped, so blank lines or a trailing newline add no path; e.g. "/a\n/b\n"
    // gives {"/a", "/b"}, and "" gives none.
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        if (end > start)
            paths.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

std::unique_ptr<FileDialog> FileDialog::start(const CNewFileSelector& selector, IRunLoop* loop,
                                              FileSelectorCallback done)
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Either an X or a Wayland display will do; a variable that is set but empty counts as
    // missing.
    if ((!x || !*x) && (!wayland || !*wayland)) {
        std::fprintf(stderr, "ZUB toolkit: no display for the file dialog\n");
        return nullptr;
    }
    // The callback moves into the dialog before the checks below; on any failure the dialog is
    // destroyed and the callback is dropped without being called.
    std::unique_ptr<FileDialog> dialog(new FileDialog(loop, std::move(done)));
    const std::vector<std::string> args = arguments(selector);
    // argv points into the strings of args, which outlive the start call, and ends with a null
    // pointer.
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    if (const int error = dialog->process.start(argv.data(), zubwin32::HelperOutput::piped)) {
        std::fprintf(stderr, "ZUB toolkit: cannot run the file dialog (zenity): %s\n", std::strerror(error));
        return nullptr;
    }
    // watching is set only after registration succeeds, so stopWatching unregisters only a handler
    // that was registered.
    if (!loop || !loop->registerEventHandler(dialog->process.outputFd(), dialog.get())) {
        std::fprintf(stderr, "ZUB toolkit: the run loop refused the file dialog's pipe\n");
        dialog->process.kill();
        return nullptr;
    }
    dialog->watching = true;
    return dialog;
}

FileDialog::~FileDialog()
{
    stopWatching();
    process.kill();
}

void FileDialog::stopWatching()
{
    if (watching) {
        loop->unregisterEventHandler(this);
        watching = false;
    }
}

void FileDialog::onEvent()
{
    if (outputEnded)
        return;
    // While readOutput returns true the dialog keeps listening; output collects what was read,
    // with kMaxOutput passed as its limit.
    if (process.readOutput(output, kMaxOutput))
        return;
    // The pipe ended (and closed): the dialog is done or died. The window finishes it from its
    // service turn, which this wake brings about.
    stopWatching();
    outputEnded = true;
    Display::get().wake();
}

bool FileDialog::poll()
{
    if (!outputEnded)
        return false;
    // finished() is asked only after the output ended, and its true answer is kept in reaped;
    // wantsTicks() is true in between.
    if (!reaped)
        reaped = process.finished();
    return reaped;
}

void FileDialog::deliver()
{
    std::vector<std::string> paths = parseOutput(output);
    // A known status must be 0; a status the host took from us leaves the output to decide.
    const bool confirmed = (process.exitedWithZero() || !process.statusKnown()) && !paths.empty();
    if (!confirmed)
        paths.clear();
    // done is cleared before the call, so a later deliver() or cancel(), even from inside the
    // callback, finds no callback.
    FileSelectorCallback callback = std::move(done);
    done = nullptr;
    if (callback)
        callback(confirmed, std::move(paths));
}

void FileDialog::cancel()
{
    // The answer (false, no paths) goes out at once, without waiting for the killed process to
    // end.
    stopWatching();
    process.kill();
    FileSelectorCallback callback = std::move(done);
    done = nullptr;
    if (callback)
        callback(false, {});
}

} // namespace VSTGUI::X11

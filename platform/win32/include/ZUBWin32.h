#pragma once

// The Win32 calls the product makes, written for Linux from their documented behaviour.
//
// Wide strings are UTF-16 (WCHAR = char16_t), exactly as on Windows, so buffer sizes in UTF-16
// units and byte counts of registry text values stay what callers expect. The process code page
// (CP_ACP) is UTF-8. Bytes that are not valid UTF-8 (file names are arbitrary bytes here) convert
// to the lone surrogates U+DC80..U+DCFF and back, so every name survives a round trip.
//
// Registry: a per-user file store under ${XDG_CONFIG_HOME:-$HOME/.config}/zub-registry/. Only
// HKEY_CURRENT_USER exists. A key is a folder (one level per "\"-separated part of its path), a
// value is one file in it. A value is written by writeFileReplacing (atomic and flushed to disk),
// so many instances in many processes may share the store: the last write wins and a reader sees
// either the old or the new value, never a torn one, also after a power loss. A value of the
// same type and bytes as the one on the disk is not written again (nothing waits for the disk). A
// missing, unreadable or corrupt value reads as missing (ERROR_FILE_NOT_FOUND); a missing or
// unreadable key fails to open. Names are matched with their case as given.
//
// Files: paths use "/" (a "\" is also taken as a separator by the find functions). Folder
// listings come in the order the system returns them, "." and ".." included.
//
// All functions are for the GUI thread; none of them may run on the audio thread.

#include <cstddef>
#include <cstdint>
#include <cstdio>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using LSTATUS = LONG;
using BOOL = int32_t;
using UINT = uint32_t;
using SHORT = int16_t;
using INT = int32_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using REGSAM = DWORD;
using HANDLE = void*;

struct ZUBRegistryKey;
using HKEY = ZUBRegistryKey*;
using PHKEY = HKEY*;
struct ZUBWindowHandle;
using HWND = ZUBWindowHandle*;
struct ZUBInstanceHandle;
using HINSTANCE = ZUBInstanceHandle*;
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_NO_MORE_FILES = 18;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_READ_FAULT = 30;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_ALREADY_EXISTS = 183;
constexpr LONG ERROR_FILENAME_EXCED_RANGE = 206;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr INT SW_HIDE = 0;
constexpr INT SW_SHOWNORMAL = 1;
constexpr INT SW_SHOW = 5;
// ShellExecuteW results of 32 or less are errors.
constexpr INT SE_ERR_FNF = 2;
constexpr INT SE_ERR_PNF = 3;
constexpr INT SE_ERR_ACCESSDENIED = 5;
constexpr INT SE_ERR_OOM = 8;
constexpr INT SE_ERR_NOASSOC = 31;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr INT IDOK = 1;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr int MAX_PATH = 260;

struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// --- Registry -----------------------------------------------------------------------------
// Opens or creates a key below an open key (HKEY_CURRENT_USER or a key from these calls).
// Options other than 0 and lpClass/lpSecurityAttributes are ignored. *lpdwDisposition (optional)
// tells whether the key was created.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Stores a value (needs KEY_SET_VALUE). At most 1 MiB.
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
// Reads a value (needs KEY_QUERY_VALUE). With lpData null only the size (and type) is returned.
// A buffer smaller than the value gives ERROR_MORE_DATA, the needed size in *lpcbData and leaves
// the buffer untouched.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
LSTATUS RegCloseKey(HKEY hKey);

// --- Files --------------------------------------------------------------------------------
// Lists the folder of lpFileName; its last part is a mask with * and ? (matched without regard
// to case, as Windows does). INVALID_HANDLE_VALUE when the folder cannot be read or nothing matches.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindClose(HANDLE hFindFile);
// Creates one folder (mode 0777 less the umask); fails with ERROR_ALREADY_EXISTS or
// ERROR_PATH_NOT_FOUND as Windows does.
BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// The error code of the last failing file call of this thread.
DWORD GetLastError();
void SetLastError(DWORD code);

// --- Text ---------------------------------------------------------------------------------
// Code page conversions (CP_ACP and CP_UTF8 both mean UTF-8). cbMultiByte / cchWideChar of -1
// mean NUL-terminated input (the terminator is converted too). With an output size of 0 the
// needed size is returned; an output too small gives 0 and ERROR_INSUFFICIENT_BUFFER.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, const char* lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        char* lpMultiByteStr, int cbMultiByte, const char* lpDefaultChar,
                        BOOL* lpUsedDefaultChar);
// Length of a NUL-terminated wide string, in units.
size_t lstrlenW(LPCWSTR text);

// --- Keyboard -----------------------------------------------------------------------------
// Virtual keys GetKeyState knows here (the modifier keys; any other key reads as up).
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12; // Alt
constexpr int VK_LWIN = 0x5B; // the Windows keys: the Super keys of an X keyboard
constexpr int VK_RWIN = 0x5C;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
// The high bit (the value is negative) while the key is held; the toggle bit is never set. The
// keys are read from the keyboard that zubwin32::setKeyboard installs (the X server's, as the GUI
// toolkit sees it); without one, or without a display connection, every key reads as up.
// VK_SHIFT, VK_CONTROL and VK_MENU read either key of their pair.
SHORT GetKeyState(int nVirtKey);

namespace zubwin32 {
// Whether the key that types an X keysym (Control_L is 0xffe3, ...) is held now.
using KeysymHeld = bool (*)(void* context, uint32_t keysym);
// Installed by the layer that holds the display connection (a plug-in's GUI binding, at load);
// null removes it. GUI thread.
void setKeyboard(KeysymHeld held, void* context);
} // namespace zubwin32

// --- Shell, messages, time ----------------------------------------------------------------
// Both start their helper programs through the helper-process service (ZUBHelperProcess.h: an
// argument vector, never a shell command line; an environment without LD_PRELOAD and
// LD_LIBRARY_PATH; reaped by the library's watcher thread, never waited for).
// "open" starts xdg-open with the file as its one argument and answers at once: a value above 32
// when it started;
// SE_ERR_FNF (or SE_ERR_ACCESSDENIED) at once for an absolute path that names nothing (or cannot
// be looked at), SE_ERR_NOASSOC when no opener can be started. A failure the opener reports when
// it exits is shown later as a message box "Could not open" by zubwin32::collectFinishedHelpers.
// Other verbs: SE_ERR_NOASSOC.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                        LPCWSTR lpDirectory, INT nShowCmd);
// Shows a message and answers IDOK at once, never waiting for the user. Here: the message sink
// when one is set (ZUBWin32Hooks.h); otherwise `zenity --error` (MB_ICONERROR), `--warning`
// (MB_ICONWARNING) or `--info`, titled with the product's name, the caption (when there is one)
// heading the text; without a display or without zenity, "[caption] text" on stderr.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
// Diagnostic text for a debugger: goes to the debug sink. Without one it is dropped, as on Windows
// where only an attached debugger sees it, unless the environment variable ZUB_DEBUG_OUTPUT is set
// (to anything but "" or "0"): then it goes to standard error.
void OutputDebugStringW(LPCWSTR lpOutputString);
// Milliseconds of CLOCK_MONOTONIC, wrapping at 2^32.
DWORD GetTickCount();

// --- Helper programs (this stand-in's own) ---------------------------------------------------
namespace zubwin32 {
// Shows "Could not open" for each opener that has ended with a failure since the last call (the
// watcher thread has reaped it; nothing here waits). ShellExecuteW and MessageBoxW do it on every
// call; the editor's idle tick does it, so a late failure shows within a tick. GUI thread.
void collectFinishedHelpers();
// Shows the message box of an opening of `target` that failed with ShellExecuteW's `result` (32
// or less): "Could not open", the target and why. What collectFinishedHelpers shows for a late
// failure; callers show it for one ShellExecuteW answered at once. GUI thread.
void showOpeningFailure(const char* target, intptr_t result);
} // namespace zubwin32

// --- C runtime ------------------------------------------------------------------------------
namespace zubwin32 {
// fopen(path, "rb") for files the product reads: opens a regular file (also through a link) for
// reading only, and nothing else. Anything that is not a regular file (a FIFO, a device, a socket,
// a folder) gives null without being waited for: the file is opened without blocking and checked
// before it is used. Null also when it cannot be opened; close with fclose.
FILE* openFileForReading(const char* path);

// What the writer does with a path that names neither a regular file nor a folder (a character
// device such as /dev/null, a FIFO, a socket; also through links, or as /dev/stdout and
// /proc/self/fd/N). Such a node is never replaced by a file: the plug-ins' saves refuse it with
// ENOTSUP and touch nothing; a command-line program writes straight into it, as a shell's ">"
// does (no temporary file, no rename, no flush of a folder). Opening a FIFO that way waits for its
// reader; a socket cannot be opened (ENXIO).
enum class SpecialFiles
{
    refuse,
    writeInto,
};

// The one way files are written: path is replaced by size bytes so that, whatever happens (a
// crash, a full disk, a power loss), it holds either its old content or the whole new one. The
// bytes go to a new temporary file in the folder of the file, which is flushed to disk, given its
// owner, group and permission bits, renamed over the file, and the folder is flushed. A file that
// exists keeps its permission bits, and its owner and group as far as the process may give them
// (the group alone when the owner cannot be kept); a new file gets newFileMode less the umask.
// When path is a symbolic link, the file it names (through every link) is the one replaced and the
// link stays; a link that names nothing (a dangling link) is an error, and so is a folder
// (EISDIR). Anything else that is not a regular file is handled as `special` says. Returns 0, or
// the error number (errno) of the step that failed: then nothing has changed and no temporary
// file is left.
int writeFileReplacing(const char* path, const void* data, size_t size, unsigned newFileMode = 0666,
                       SpecialFiles special = SpecialFiles::refuse);

// writeFileReplacing for bytes that are made as they go (an audio file library, a PNG encoder):
// begin makes the temporary file (next to the file that path names through its links), the
// caller writes into descriptor() or stream(), and commit puts the file in place as
// writeFileReplacing does (flushed to disk, its owner, group and permission bits, renamed over the
// file, the folder flushed). Until a commit succeeds nothing at path changes: abandon, a failed
// commit and the destruction of a replacement that was not committed remove the temporary file.
// With SpecialFiles::writeInto a device or FIFO is opened instead and written straight into
// (replacing() is false): what was written stays written, and commit only flushes and closes it.
// Error numbers are those of writeFileReplacing. One thread at a time.
class FileReplacement
{
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Returns 0 when the temporary file (or the device or FIFO) is open, or the error number. A
    // replacement already begun is abandoned first.
    int begin(const char* path, unsigned newFileMode = 0666, SpecialFiles special = SpecialFiles::refuse);
    bool isOpen() const { return fd >= 0; }
    // True while a temporary file is open that commit renames over the target; false while a
    // device or FIFO is written straight into (or nothing is open).
    bool replacing() const { return fd >= 0 && !direct; }
    // Whether the descriptor can go back (a temporary file, a device such as /dev/null): a format
    // that rewrites its header at the end cannot be written into one that cannot (a pipe).
    bool seekable() const { return fd >= 0 && canSeek; }
    // The temporary file (or the device or FIFO), open for writing from its start; -1 when none is
    // open. It stays the replacement's: never closed by the caller.
    int descriptor() const { return fd; }
    // A stdio stream over the descriptor for writers that take one, made at the first call and
    // owned by the replacement (never closed by the caller); null when none can be made. What it
    // buffers is flushed by commit, and an error it met fails the commit.
    FILE* stream();
    // Returns 0 when the new file is in place, or the error number of the step that failed (EBADF
    // when nothing was begun). Either way the replacement is done and no temporary file is left.
    int commit();
    // Drops the temporary file; nothing at path has changed.
    void abandon();

private:
    static constexpr size_t kPathCapacity = 4096;
    char target[kPathCapacity] = {};    // the file that is replaced, links resolved
    char temporary[kPathCapacity] = {}; // the temporary file next to it
    size_t folderLength = 0;            // of target, with its "/"
    unsigned mode = 0;                  // target's permission bits, when it exists
    unsigned owner = 0, group = 0;      // target's, when it exists
    bool existing = false;
    bool direct = false; // a device or FIFO written straight into
    bool canSeek = false;
    int listed = -1; // the temporary file's place in the list removeOpenTemporaryFiles reads
    int fd = -1;
    FILE* file = nullptr; // the stream over fd, once asked for
};

// Removes every temporary file that a writeFileReplacing or FileReplacement of this library has
// open at this moment, so a program that a signal ends leaves none behind (the files they were
// to replace stay as they were). Async-signal-safe: it reads a fixed list kept with atomics and
// calls unlink only. A temporary file that another thread creates while it runs may escape it.
void removeOpenTemporaryFiles();

// Whether anything at all has that name: a file, a folder, a link (also one that names nothing).
bool nameExists(const char* path);

// What a path names once every link and every "." and ".." in it is resolved; the resolved path
// goes to out, and when it does not fit the path names nothing.
enum class PathKind
{
    nothing,
    regularFile,
    other, // a folder, a device, a FIFO, ...
};
PathKind resolvePath(const char* path, char* out, size_t capacity);

// Whether this process may read the file.
bool isReadable(const char* path);
} // namespace zubwin32

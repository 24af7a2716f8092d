/*
 * Turns harpenfold-editor's arguments into EditorOptions with CommandLine, one option per loop
 * pass, and after the loop checks the combinations no single option can judge. Values are parsed
 * by parseWholeNumber, parseParameterSetting and a local window-id parser; each failure leaves a
 * one-line reason in error and returns at once, so options may be left partly filled. editorUsage
 * is the matching help text.
 */
#include "EditorOptions.h"

#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Upper bound of --cycles, also spelled out in its error text.
constexpr double kMaxCycles = 100000;
// X window ids have 29 bits.
constexpr unsigned long kMaxWindowId = 0x1fffffff;

// A window id in decimal, or in hexadecimal after "0x" as xwininfo prints them.
bool parseWindowId(const std::string& text, uint32_t& id)
{
    // "0x" alone is not taken as hexadecimal: it is read in decimal and fails on the 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Signs are refused here because strtoul would accept '-' and negate the value.
    if (digits.empty() || digits[0] == '-' || digits[0] == '+')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // 0 is refused because it means a top-level window in EditorOptions; "0x1a00003" gives
    // 27262979.
    if (errno != 0 || end != digits.c_str() + digits.size() || value == 0 || value > kMaxWindowId)
        return false;
    id = uint32_t(value);
    return true;
}

} // namespace

const char* editorUsage()
{
    // The ranges and option names in this text are repeated in parseEditorOptions' checks and
    // error texts, so they must change together.
    return "Usage: harpenfold-editor [options]\n"
           "\n"
           "Opens the ZUB Harpenfold editor in a window of its own, as a host would show it, with\n"
           "its preset bar working (presets, undo, A/B, Save, Copy, Paste, zoom). Every edit the\n"
           "editor sends, a preset's values included, is printed on standard output as a line\n"
           "  edit INDEX VALUE\n"
           "(the parameter or notice index and its value from 0 to 1 with six decimals, e.g.\n"
           "\"edit 2 0.350000\") and handed back to the editor as a host does. Besides, each\n"
           "opening of the window prints \"open WINDOW WIDTH HEIGHT\" (the X window id in decimal\n"
           "and the size in pixels) and each closing \"close REASON\": window (the window's close\n"
           "button), quit (a \"quit\" line or the end of standard input, Ctrl+C, SIGTERM), cycle\n"
           "(--cycles) or gone (someone else destroyed the window, e.g. the --parent window; the\n"
           "program then ends). It needs an X display; xvfb-run -a gives it a virtual one.\n"
           "With --render-png it needs none: it draws the window without showing it, writes\n"
           "the picture and ends (nothing is printed on standard output; the user's settings\n"
           "are read, nothing is written into the home folder).\n"
           "\n"
           "Options:\n"
           "  -z, --zoom PERCENT    zoom of the window, 70 to 400 (default: the zoom last\n"
           "                        chosen in the editor, kept in the user's settings; 100)\n"
           "  -s, --set NAME=VALUE  start a parameter at a normalized value from 0 to 1; NAME is\n"
           "                        Output, Mix, Decay, Damp, Transpose, Tune, Detune or Bypass\n"
           "                        (any case); may be repeated\n"
           "      --restored        the --set values are those of a saved state the host\n"
           "                        restored (a session opened again): the preset shows them\n"
           "                        as its own, without the mark of a modified preset\n"
           "      --parent WINDOW   open as a child of an existing X window (id in decimal or\n"
           "                        0x hexadecimal) instead of a top-level window\n"
           "      --cycles N        open and close the window N times before it opens for good\n"
           "                        (each stays open until its first idle tick)\n"
           "      --render-png FILE draw the window as it opens (at --zoom, with the --set\n"
           "                        values) into the PNG file FILE and end, without a display;\n"
           "                        the picture a host's screenshot of the window is compared with\n"
           "  -h, --help            show this text\n"
           "\n"
           "Exit status: 0 when the window was closed (or the picture written), 1 when no\n"
           "window could be opened (no X display, for example), the connection to the X display\n"
           "broke (at once, with one line on standard error) or the picture was not written, 2\n"
           "for a bad command line.\n";
}

bool parseEditorOptions(int argc, const char* const* argv, EditorOptions& options, std::string& error)
{
    CommandLine args(argc, argv);
    // Later options overwrite earlier ones (a second --zoom wins), except --set, whose settings
    // accumulate in order.
    while (args.next()) {
        std::string value;
        double number = 0.0;
        if (args.is("-h", "--help")) {
            // "--help=x" is a bad command line; --help does not stop parsing, so a later bad
            // argument still fails.
            if (!args.refuseValue(error))
                return false;
            options.showHelp = true;
        } else if (args.is("-z", "--zoom")) {
            if (!args.takeValue(value, error))
                return false;
            // The range is kMinZoomPercent to kMaxZoomPercent, so the 0 that means the stored zoom
            // can only come from leaving -z out.
            if (!parseWholeNumber(value, kMinZoomPercent, kMaxZoomPercent, number)) {
                error = "zoom must be a whole percentage from 70 to 400, got '" + value + "'";
                return false;
            }
            options.zoomPercent = int(number);
        } else if (args.is("-s", "--set")) {
            ParameterSetting setting{};
            // Either call fills error: takeValue when the value is missing, parseParameterSetting
            // when it is malformed.
            if (!args.takeValue(value, error) || !parseParameterSetting(value, setting, error))
                return false;
            options.settings.push_back(setting);
        } else if (args.is(nullptr, "--parent")) {
            if (!args.takeValue(value, error))
                return false;
            // parseWindowId rejects 0, so parentWindow stays 0 only when --parent is absent, which
            // the check after the loop relies on.
            if (!parseWindowId(value, options.parentWindow)) {
                error = "parent must be an X window id (decimal or 0x hexadecimal), got '" + value + "'";
                return false;
            }
        } else if (args.is(nullptr, "--cycles")) {
            if (!args.takeValue(value, error))
                return false;
            // 0 is allowed and means no open-and-close cycles before the lasting window.
            if (!parseWholeNumber(value, 0, kMaxCycles, number)) {
                error = "cycles must be a whole number from 0 to 100000, got '" + value + "'";
                return false;
            }
            options.cycles = int(number);
        } else if (args.is(nullptr, "--restored")) {
            if (!args.refuseValue(error))
                return false;
            options.restored = true;
        } else if (args.is(nullptr, "--render-png")) {
            // The value goes straight into renderPng; "--render-png=" yields an empty name, caught
            // next.
            if (!args.takeValue(options.renderPng, error))
                return false;
            if (options.renderPng.empty()) {
                error = "render-png needs a file name";
                return false;
            }
        } else if (args.isOption()) {
            error = "unknown option " + args.current() + " (see --help)";
            return false;
        } else {
            error = "unexpected argument '" + args.current() + "' (see --help)";
            return false;
        }
    }
    // Checked after the loop so the order of options does not matter: "--cycles 2 --render-png
    // x.png" fails just as the reverse does.
    if (!options.renderPng.empty() && (options.parentWindow != 0 || options.cycles != 0)) {
        error = "--render-png draws without a window: it takes no --parent or --cycles";
        return false;
    }
    return true;
}

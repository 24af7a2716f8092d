// harpenfold-editor's command line, parsed in this process: what each option takes, and the
// one-line reason for everything it refuses. (The program's exit codes are checked by running it,
// in EditorProgramTest.cpp.)

#include "EditorOptions.h"

#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a C-style argument vector whose pointers borrow the strings in args, so args must outlive
// the call; no program name is put in front, so the first element is already an option and an
// empty list gives a count of zero.
bool parse(const std::vector<std::string>& args, EditorOptions& options, std::string& error)
{
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    return parseEditorOptions(int(argv.size()), argv.data(), options, error);
}

// Options are given joined with '=' or as the next argument, and parameter names are matched
// whatever their case ("mix", "DETUNE", "Mix", "decay").
TEST(EditorOptions, TakesEachOptionInBothSpellings)
{
    EditorOptions options;
    std::string error;
    // "--set=DETUNE=1" is split at the '=' after the option and again at the one in NAME=VALUE,
    // giving kParamDetune and 1.0; "0x3a00007" is read as hexadecimal.
    ASSERT_TRUE(parse({"--zoom=150", "-s", "mix=0.5", "--set=DETUNE=1", "--set", "Mix=0", "--parent",
                       "0x3a00007", "--cycles", "50"},
                      options, error))
        << error;
    EXPECT_EQ(options.zoomPercent, 150);
    // Repeated settings are all kept, in command-line order, rather than merged at parse time.
    ASSERT_EQ(options.settings.size(), 3u) << "in order; the later Mix wins when they are applied";
    EXPECT_EQ(options.settings[0].index, kParamMix);
    EXPECT_EQ(options.settings[1].index, kParamDetune);
    EXPECT_EQ(options.settings[1].value, 1.0);
    EXPECT_EQ(options.settings[2].value, 0.0);
    EXPECT_EQ(options.parentWindow, 0x3a00007u);
    EXPECT_EQ(options.cycles, 50);
    EXPECT_FALSE(options.showHelp);
    EXPECT_EQ(options.renderPng, "");

    EditorOptions plain;
    // The same window id as before, written in decimal instead of 0x hexadecimal.
    ASSERT_TRUE(parse({"-z", "70", "--parent=60817415", "-h"}, plain, error)) << error;
    EXPECT_EQ(plain.zoomPercent, 70);
    EXPECT_EQ(plain.parentWindow, 60817415u) << "decimal, as xdotool prints it";
    EXPECT_TRUE(plain.showHelp);

    EditorOptions none;
    // With no arguments at all, every field keeps its zero default.
    ASSERT_TRUE(parse({}, none, error));
    EXPECT_EQ(none.zoomPercent, 0) << "the window's own";
    EXPECT_EQ(none.parentWindow, 0u) << "a top-level window";
    EXPECT_EQ(none.cycles, 0);

    EditorOptions render;
    // --render-png combines with --zoom and --set; the refusal table shows it does not combine
    // with --parent or --cycles.
    ASSERT_TRUE(parse({"--render-png", "editor.png", "--zoom", "150", "-s", "Decay=0.6"}, render, error))
        << error;
    EXPECT_EQ(render.renderPng, "editor.png");
    EXPECT_EQ(render.zoomPercent, 150);
}

TEST(EditorOptions, RefusesWithOneLineThatNamesWhatWasWrong)
{
    // Each row pairs an argument list with the exact text the parser must put in error.
    const struct
    {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--zoom", "69"}, "zoom must be a whole percentage from 70 to 400, got '69'"},
        {{"--zoom=401"}, "zoom must be a whole percentage from 70 to 400, got '401'"},
        {{"-z", "150.5"}, "zoom must be a whole percentage from 70 to 400, got '150.5'"},
        {{"--zoom", "big"}, "zoom must be a whole percentage from 70 to 400, got 'big'"},
        {{"--zoom"}, "option --zoom needs a value"},
        {{"--set", "Loudness=1"},
         "unknown parameter 'Loudness' (use Output, Mix, Decay, Damp, Transpose, Tune, Detune or Bypass)"},
        {{"--set", "mix=1.5"}, "value of Mix must be a number from 0 to 1, got '1.5'"},
        {{"--set", "Tune=nan"}, "value of Tune must be a number from 0 to 1, got 'nan'"},
        {{"-s", "Decay"}, "--set expects NAME=VALUE, got 'Decay'"},
        {{"--parent", "0"}, "parent must be an X window id (decimal or 0x hexadecimal), got '0'"},
        {{"--parent", "0xfoo"}, "parent must be an X window id (decimal or 0x hexadecimal), got '0xfoo'"},
        {{"--parent", "-5"}, "parent must be an X window id (decimal or 0x hexadecimal), got '-5'"},
        {{"--parent", "0x20000000"},
         "parent must be an X window id (decimal or 0x hexadecimal), got '0x20000000'"},
        {{"--parent", "12abc"}, "parent must be an X window id (decimal or 0x hexadecimal), got '12abc'"},
        {{"--cycles", "-1"}, "cycles must be a whole number from 0 to 100000, got '-1'"},
        {{"--cycles", "100001"}, "cycles must be a whole number from 0 to 100000, got '100001'"},
        {{"--help=yes"}, "option --help takes no value"},
        {{"--render-png"}, "option --render-png needs a value"},
        {{"--render-png="}, "render-png needs a file name"},
        {{"--render-png", "a.png", "--parent", "0x3a00007"},
         "--render-png draws without a window: it takes no --parent or --cycles"},
        {{"--cycles", "3", "--render-png", "a.png"},
         "--render-png draws without a window: it takes no --parent or --cycles"},
        {{"--frobnicate"}, "unknown option --frobnicate (see --help)"},
        {{"window"}, "unexpected argument 'window' (see --help)"},
    };
    // Every case parses into a fresh EditorOptions, so no state carries over from an earlier row.
    for (const auto& c : cases) {
        EditorOptions options;
        std::string error;
        // The first argument labels which case failed.
        EXPECT_FALSE(parse(c.args, options, error)) << c.args.front();
        EXPECT_EQ(error, c.error);
        // Each refusal is a single line, with no embedded newline.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

} // namespace

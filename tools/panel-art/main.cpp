// Draws the seven panel images of the editor into a folder:
//   zub_panel_art <output folder> [--fonts <folder>] [--preview <folder>]
// --preview also puts the images together as the editor shows them and writes the result
// (preview-*.png) into another folder, to look at; those files are not part of the art.
// The result is committed under resources/; see resources/CMakeLists.txt for how the build
// embeds it.

#include "ArtFonts.h"
#include "ArtPieces.h"
#include "KnobArt.h"
#include "PreviewArt.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kUsage[] = "usage: zub_panel_art <output folder> [--fonts <folder of the Liberation 2 fonts>] "
                          "[--preview <folder>]\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::string fonts = panelart::kDefaultFontFolder;
    std::string preview;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--fonts") == 0 && i + 1 < argc)
            fonts = argv[++i];
        else if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc)
            preview = argv[++i];
        else if (argv[i][0] != '-' && out.empty())
            out = argv[i];
        else
            return usage();
    }
    if (out.empty())
        return usage();
    if (!panelart::loadTypefaces(fonts))
        return 1;

    struct Piece
    {
        const char* file;
        bool (*write)(const std::string&);
    };
    const Piece pieces[] = {
        {"FrontPanel.png", panelart::writeFrontPanel},
        {"RearPanel.png", panelart::writeRearPanel},
        {"BypassSwitch.png", panelart::writeBypassSwitch},
        {"LargeKnob.png", [](const std::string& path) { return panelart::writeKnobStrip(true, path); }},
        {"SmallKnob.png", [](const std::string& path) { return panelart::writeKnobStrip(false, path); }},
        {"WebButton.png", panelart::writeWebButton},
        {"DesignerPicture.png", panelart::writeDesignerPicture},
    };
    bool ok = true;
    for (const Piece& piece : pieces) {
        const std::string path = out + "/" + piece.file;
        if (piece.write(path))
            std::printf("wrote %s\n", path.c_str());
        else
            ok = false;
    }
    if (ok && !preview.empty())
        ok = panelart::writePreviews(out, preview);
    panelart::releaseTypefaces();
    return ok ? 0 : 1;
}

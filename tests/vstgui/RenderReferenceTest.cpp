// A headless render of shapes, text in both project fonts and a bitmap at a fractional zoom,
// compared with the reference image in reference/. Set ZUB_UPDATE_REFERENCE=1 to write the
// reference again after an intended change of the drawing (and look at it before committing).

#include "TempHome.h"
#include "ToolkitTestSupport.h"

#include <cstdio>
#include <cstdlib>

using namespace VSTGUI;
using zubtest::OpenFrame;

namespace {

class Scene : public CView
{
public:
    explicit Scene(CBitmap* art) : CView(CRect(0, 0, 240, 140)), art(art) {}

    void draw(CDrawContext* c) override
    {
        c->setDrawMode(kAntiAliasing);
        c->setFillColor(CColor(60, 120, 200));
        c->setFrameColor(kWhiteCColor);
        c->setLineWidth(1);
        c->drawRect(CRect(10, 10, 60, 40), kDrawFilledAndStroked);
        c->drawEllipse(CRect(70, 10, 120, 40), kDrawFilledAndStroked);
        c->drawArc(CRect(130, 10, 170, 50), 200, 340, kDrawStroked);
        c->drawPolygon({CPoint(180, 40), CPoint(200, 10), CPoint(220, 40)}, kDrawFilled);
        c->setDrawMode(kAliasing);
        c->drawLine(CPoint(10, 50), CPoint(220, 55));
        c->drawPoint(CPoint(230, 50), kRedCColor);
        CFontDesc arial("Arial", 14);
        CFontDesc comic("Comic Sans MS", 20);
        CFontDesc bold("Arial", 11, kBoldFace | kUnderlineFace);
        c->setFontColor(kWhiteCColor);
        c->setFont(&arial);
        c->drawString("Arial 14: Decay 42 %", CRect(10, 60, 230, 80), kLeftText);
        c->setFont(&comic);
        c->drawString("Comic Neue 20", CPoint(10, 105));
        c->setFont(&bold);
        c->drawString("Bold underlined 11", CRect(10, 110, 230, 130), kRightText);
        c->setFont(nullptr); // the fonts are about to go
        art->draw(c, CRect(200, 80, 230, 110), CPoint(5, 5), 0.75f);
    }

private:
    CBitmap* art;
};

// A 40 x 40 picture at scale 2: a diagonal colour ramp.
SharedPointer<CBitmap> makeArt()
{
    const auto png = zubtest::makePNG(80, 80, [](int x, int y) {
        return CColor(uint8_t(x * 3), uint8_t(y * 3), uint8_t(255 - (x + y)), 255);
    });
    auto image = CPlatformBitmap::createFromPNG(png.data(), png.size());
    image->setScaleFactor(2.0);
    return makeOwned<CBitmap>(image);
}

} // namespace

TEST(RenderReferenceTest, SceneMatchesTheReferenceImage)
{
    auto art = makeArt();
    OpenFrame f(360, 210);
    f.frame->setBackgroundColor(CColor(30, 30, 30));
    f.frame->addView(new Scene(art.get()));
    f.frame->setZoom(1.5);
    ASSERT_EQ(f.window->redraw(), 1);

    const std::string reference = std::string(ZUB_VSTGUI_REFERENCE_DIR) + "/scene.png";
    if (const char* update = std::getenv("ZUB_UPDATE_REFERENCE"); update && *update == '1') {
        ASSERT_TRUE(f.window->writePNG(reference.c_str()));
        GTEST_SKIP() << "reference written: " << reference;
    }
    std::FILE* file = std::fopen(reference.c_str(), "rb");
    ASSERT_NE(file, nullptr) << reference;
    std::vector<uint8_t> bytes;
    for (int c; (c = std::fgetc(file)) != EOF;)
        bytes.push_back(uint8_t(c));
    std::fclose(file);
    auto expected = CPlatformBitmap::createFromPNG(bytes.data(), bytes.size());
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->getPixelWidth(), f.window->getWidth());
    ASSERT_EQ(expected->getPixelHeight(), f.window->getHeight());

    // Small differences of anti-aliasing between library versions are allowed; a moved, missing
    // or recoloured element is not.
    int differing = 0;
    int worst = 0;
    for (int y = 0; y < f.window->getHeight(); ++y)
        for (int x = 0; x < f.window->getWidth(); ++x) {
            const CColor a = zubtest::pixelOf(expected.get(), x, y);
            const CColor b = f.window->getPixel(x, y);
            const int d = std::max({std::abs(a.red - b.red), std::abs(a.green - b.green),
                                    std::abs(a.blue - b.blue), std::abs(a.alpha - b.alpha)});
            worst = std::max(worst, d);
            differing += d > 24;
        }
    const std::string actual = zubtest::makeTempDir("render") + "/scene.png";
    f.window->writePNG(actual.c_str());
    EXPECT_LE(differing, 40) << "worst channel difference " << worst << "; this render: " << actual;
}

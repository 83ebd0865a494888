// Pictures of symbol plots under Xvfb: a survey at a northing of 3.5e6 draws
// where the same survey at the origin does, and the display list is
// compiled again for a new opacity but not for a new vertical exaggeration.
#include "TestSupport.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSymbolPlots.h"
#include "scene3d/view/C3DView.h"
#include "tests/scene3d/layers/gl/LayerGlTestSupport.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace {

using zr::scene3d::C3DSymbolPlots;
using zr::scene3d::Zr3DBase;
using zr::scene3d::test::PlainFrame;
using zr::scene3d::test::ShownView;

// Fills a small line database with a regular survey, builds a symbol layer from it and judges the
// rendered frames by their red pixels. SurveyScene does the set-up for both tests: channels,
// lines, layer settings, then the build, with the database kept in the fixture. One test renders
// each symbol type at two places and compares the masks; the other keeps a view open and watches
// the layer's compile counter while fields change.
class SymbolPlotsGlTest : public zr::scene3d::test::LayerGlTest {
protected:
    // Six lines of eight readings 25 m apart from (x0, y0), heights rising
    // along each line from z0, drawn as red cubes of 12 m.
    std::unique_ptr<Zr3DBase> SurveyScene(double x0, double y0, double z0, int symbolType = 1)
    {
        m_db = std::make_unique<ZrDataBase>();
        // The order fixes the channel indexes: X is 0, Y is 1 and Z is 2, as used by SetXIndex,
        // SetYIndex, GetChannel and ZChannel below.
        for (const char* name : {"X", "Y", "Z"})
            m_db->AddChannel(QString::fromLatin1(name), ZR_STYLE_NUMERIC);
        m_db->SetXIndex(0);
        m_db->SetYIndex(1);
        for (int l = 0; l < 6; ++l) {
            // AddLine gives back an index, which GetLine turns into the line; its 8 matches the
            // length of the three arrays filled below.
            ZrLine* line = m_db->GetLine(m_db->AddLine(8, QStringLiteral("Line"), QString::number(l + 1)));
            line->SetLineSelect(true);
            std::vector<double> x, y, z;
            for (int r = 0; r < 8; ++r) {
                x.push_back(x0 + 25.0 * r);
                y.push_back(y0 + 25.0 * l);
                z.push_back(z0 + 5.0 * r);
            }
            line->GetChannel(0)->SetChannelData(x.data(), 8);
            line->GetChannel(1)->SetChannelData(y.data(), 8);
            line->GetChannel(2)->SetChannelData(z.data(), 8);
        }
        auto layer = std::make_unique<C3DSymbolPlots>();
        layer->SetName(QStringLiteral("Symbol_survey_Z"));
        layer->ZChannel = 2;
        layer->SymbolType = symbolType;
        layer->SymbolSize = 12.0f;
        layer->FixedColor = 0x0000FF;
        layer->zBase = float(z0);
        // The build comes after the settings. EXPECT is used because ASSERT returns without a
        // value, which a function returning a scene can't do.
        EXPECT_TRUE(layer->BuildFromDatabase(m_db.get()));
        return SceneOf(std::move(layer));
    }

    // Replaced on each SurveyScene call, which destroys the database of the scene before; the
    // tests finish with one scene before building the next.
    std::unique_ptr<ZrDataBase> m_db;
};

// Looser than a test for pure red, so that darker shades pass too: (110, 30, 30) counts.
bool IsSymbolRed(QColor c) { return c.red() > 60 && c.red() > c.green() + 40 && c.red() > c.blue() + 40; }

size_t CountSymbolPixels(const std::vector<bool>& mask)
{
    size_t n = 0;
    for (bool b : mask)
        n += b;
    return n;
}

TEST_F(SymbolPlotsGlTest, SurveyAtANorthingOf3_5MillionDrawsWhereTheSameSurveyAtTheOriginDoes)
{
    ASSERT_TRUE(zr::scene3d::test::kLayerGlFormatInstalled);
    for (const int type : {0, 1, 2, 3}) {
        const QImage here = PlainFrame(SurveyScene(0, 0, 0, type));
        const QImage there = PlainFrame(SurveyScene(512345.37, 3500000.81, 1000, type));
        ASSERT_FALSE(here.isNull());
        ASSERT_EQ(here.size(), there.size());
        const std::vector<bool> a = zr::scene3d::test::ColourMask(here, IsSymbolRed);
        const std::vector<bool> b = zr::scene3d::test::ColourMask(there, IsSymbolRed);
        // Keeps a symbol type that draws next to nothing from passing on two empty masks.
        ASSERT_GT(CountSymbolPixels(a), size_t(here.width() * here.height() / 200)) << type;
        EXPECT_EQ(zr::scene3d::test::CompareMasks(a, b, here.width(), here.height()).unexplained, 0) << type;
    }
}

TEST_F(SymbolPlotsGlTest, OpacityCompilesTheListAgainAndExaggerationOnlyMovesIt)
{
    ShownView shown(SurveyScene(0, 0, 0), 400, 300);
    if (!shown.view->GlWidget())
        GTEST_SKIP() << "no GL widget";
    shown.Plain();
    auto* layer = dynamic_cast<C3DSymbolPlots*>(shown.Scene().GetLayer(0));
    ASSERT_NE(layer, nullptr);
    const QImage first = shown.Grab();
    const int compiled = layer->CompileCount();
    ASSERT_GE(compiled, 1);
    shown.view->GrabFrame();
    EXPECT_EQ(layer->CompileCount(), compiled) << "unchanged frames replay the list";

    // The picture has to change while the counter stands still, so the exaggeration must be
    // applied outside the compiled list.
    layer->zScale = 3.0f;
    const QImage stretched = shown.view->GrabFrame();
    EXPECT_EQ(layer->CompileCount(), compiled);
    EXPECT_NE(zr::scene3d::test::ColourMask(first, IsSymbolRed), zr::scene3d::test::ColourMask(stretched, IsSymbolRed));

    layer->Opacity = 0.5f;
    shown.view->GrabFrame();
    EXPECT_EQ(layer->CompileCount(), compiled + 1);
    // 0.5 is exact in binary, so plain equality is enough.
    EXPECT_EQ(layer->BuiltOpacity, 0.5f);
}

} // namespace

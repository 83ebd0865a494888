// The MT settings dialog headless: the rows each function shows, the arrays
// offered, the settings read back, and the controls the direction or mode do
// not use disabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <cmath>

#include "libs/linedb/ZrDataBase.h"
#include "processing/dialogs/mt/CDlgMt.h"
#include "tests/database/ToolTestSupport.h"

namespace {

using namespace zr::proc;

// A database with a frequency array, a resistivity and a phase array and
// coordinate and station columns.
class MtDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.AddDefaultDB();
        for (const char* c : {"Longitude", "Latitude"})
            db.AddChannel(QString::fromLatin1(c), ZR_STYLE_NUMERIC);
        db.AddChannel(QStringLiteral("Serial ID"), ZR_STYLE_TEXT);
        std::vector<int> m;
        for (const char* a : {"Frequency", "Rho", "Phase"})
            db.AddArrayChannel(QString::fromLatin1(a), 3, 0, m);
    }
    ZrDataBase db;
};

TEST_F(MtDialog, ShowsTheRowsOfEachFunctionAndReadsThemBack)
{
    MtParams p;
    p.frequency = QStringLiteral("Frequency");
    p.rho = QStringLiteral("Rho");
    p.phase = QStringLiteral("Phase");
    p.x = QStringLiteral("Longitude");
    p.y = QStringLiteral("Latitude");
    p.layers = 20;
    p.output = QStringLiteral("out.zdb");

    CDlgMt model(&db, MtTool::Model1D, p);
    ASSERT_NE(model.Combo("rho"), nullptr);
    ASSERT_NE(model.Combo("mode"), nullptr);
    EXPECT_EQ(model.Combo("frequency")->count(), 3); // the three arrays
    EXPECT_EQ(model.Combo("rhoMax")->currentIndex(), 0); // (none)
    MtParams back = model.Params();
    EXPECT_EQ(back.rho, QStringLiteral("Rho"));
    EXPECT_EQ(back.x, QStringLiteral("Longitude"));
    EXPECT_EQ(back.layers, 20);
    EXPECT_TRUE(back.rhoMax.isEmpty());
    EXPECT_EQ(back.output, QStringLiteral("out.zdb"));
    // Inversion settings are used in inversion, the typed model in forward.
    EXPECT_TRUE(model.Edit("layers")->isEnabled());
    EXPECT_FALSE(model.Edit("modelResistivities")->isEnabled());
    model.Combo("mode")->setCurrentIndex(1);
    EXPECT_FALSE(model.Edit("layers")->isEnabled());
    EXPECT_TRUE(model.Edit("modelResistivities")->isEnabled());
    model.Edit("firstDepth")->setText(QStringLiteral("abc"));
    EXPECT_TRUE(std::isnan(model.Params().firstDepth));
    EXPECT_EQ(model.Params().mode, 1);

    // Bostick has no result database; its outputs are named.
    CDlgMt bostick(&db, MtTool::Bostick, p);
    EXPECT_EQ(bostick.Edit("output"), nullptr);
    EXPECT_EQ(bostick.Params().depthOut, QStringLiteral("Bostick Depth"));
    EXPECT_EQ(bostick.Combo("x"), nullptr);

    // The conversion uses the group of its direction.
    CDlgMt convert(&db, MtTool::Convert, p);
    EXPECT_TRUE(convert.Combo("resXY")->isEnabled());
    EXPECT_FALSE(convert.Combo("zxyRe")->isEnabled());
    convert.Combo("direction")->setCurrentIndex(1);
    EXPECT_FALSE(convert.Combo("resXY")->isEnabled());
    EXPECT_TRUE(convert.Combo("zxyRe")->isEnabled());
    EXPECT_EQ(convert.Params().direction, 1);

    // Rotation asks for all four elements and the angle.
    CDlgMt rotate(&db, MtTool::Rotate, p);
    for (const char* k : {"zxxRe", "zxxIm", "zxyRe", "zxyIm", "zyxRe", "zyxIm", "zyyRe", "zyyIm"})
        EXPECT_NE(rotate.Combo(k), nullptr) << k;
    rotate.Edit("angle")->setText(QStringLiteral("35"));
    EXPECT_EQ(rotate.Params().angle, 35.0);
}

} // namespace

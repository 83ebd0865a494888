// The symbol plot commands in the program: "3D Symbol Map" and "Draw 3D
// Symbols" offered on a 3-D map, the pane's Properties for symbol plots,
// and "Draw Euler 3D Symbol" making a new map before it asks for symbols.
#include "scene3d/dialogs/SymbolPlot3DCommands.h"

#include "platform/ui/ZrUiSeams.h"
#include "scene3d/dialogs/CDlgClrSymbolsPlot.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/CChildFrame3D.h"
#include "scene3d/frame/CDlgNew3DView.h"
#include "scene3d/frame/Zr3DWindows.h"
#include "scene3d/layers/C3DSymbolPlots.h"
#include "tests/scene3d/frame/Scene3DFrameTestSupport.h"

#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using zr::scene3d::C3DDoc;

class SymbolPlotCommandsTest : public scene3d_frame_test::Frame3DTest {
protected:
    void SetUp() override
    {
        Frame3DTest::SetUp();
        zr::scene3d::InstallSymbolPlot3DTools();
    }
};

TEST_F(SymbolPlotCommandsTest, TheCommandsAndPropertiesAreOfferedOnce)
{
    EXPECT_TRUE(C3DDoc::HasLayerDialog(zr::scene3d::kCmd3DSymbolMap));
    EXPECT_TRUE(C3DDoc::HasLayerDialog(zr::scene3d::kCmdDraw3DSymbols));
    EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(zr::scene3d::layer3d::kSymbolPlots));
    EXPECT_EQ(C3DDoc::CommandOfLayerType(zr::scene3d::layer3d::kSymbolPlots), zr::scene3d::kCmd3DSymbolMap);
    auto made = zr::scene3d::Zr3DBase::CreateLayerForType(zr::scene3d::layer3d::kSymbolPlots);
    EXPECT_NE(dynamic_cast<zr::scene3d::C3DSymbolPlots*>(made.get()), nullptr);
    // Installing again changes nothing.
    zr::scene3d::InstallSymbolPlot3DTools();
    EXPECT_TRUE(C3DDoc::HasLayerDialog(zr::scene3d::kCmd3DSymbolMap));
}

TEST_F(SymbolPlotCommandsTest, DrawEulerSymbolsMakesANewMapThenAsksForTheDatabase)
{
    int symbolDialogs = 0;
    zr::ZrModalDialog::SetRunner([&symbolDialogs](QDialog& dialog) {
        if (auto* d = qobject_cast<zr::scene3d::CDlgNew3DView*>(&dialog)) {
            d->NameEdit()->setText(QStringLiteral("Euler"));
            return d->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        if (qobject_cast<CDlgClrSymbolsPlot*>(&dialog))
            ++symbolDialogs;
        return int(QDialog::Rejected);
    });
    zr::ZrUiScript::ClearRecords();
    // No database window and the open question cancelled: the new map
    // stays, empty, and the user learns why no symbols came.
    EXPECT_TRUE(zr::scene3d::DrawEuler3DSymbol(*frame));
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("Euler.zr3d"))));
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(Windows().front()->Get3DDoc()->GetScene()->GetLayerCount(), 0);
    EXPECT_EQ(symbolDialogs, 0);
    EXPECT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());

    // A new map refused: nothing asked after it.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(zr::scene3d::DrawEuler3DSymbol(*frame));
    EXPECT_EQ(Windows().size(), 1u);
}

} // namespace

// The installer: which rows of the map menus answer, which wait disabled,
// the tree's entries and the map properties handler, and the grid-load
// display wired to the frame's progress indicator (whose Cancel stops the load).
#include "OpenTestSupport.h"

#include "app/progress/CDlgZrProgress.h"
#include "app/progress/ZrDelayedProgress.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/CProgressInterface.h"
#include "map/dialogs/open/ZrGridLoad.h"
#include "map/dialogs/params/CDlgMapProperty.h"

#include <QLineEdit>
#include <QPushButton>

using namespace zr;

namespace map_open_commands_tests {

using opentest::OpenersTest;

class MapOpenCommands : public OpenersTest {
protected:
    bool Enabled(int id)
    {
        ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }
};

TEST_F(MapOpenCommands, WaysInAnswer)
{
    for (int id : {kMapCmdOpenMap, kMapCmdOpenGrid, kMapCmdLoadGrid, kMapTreeOpenMap, kMapTreeOpenGrid}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Enabled(id));
    }
    // The EM wiring map is hooked by its own library, not held here as a
    // disabled row.
    EXPECT_FALSE(frame->HasCommand(33337));

    // "Open Map" from the menu asks for files in the project folder.
    const QString path = SaveMap(QStringLiteral("menu.map"));
    ZrUiScript::PushFileAnswer(QStringList{path});
    EXPECT_TRUE(frame->OnCommand(kMapCmdOpenMap));
    EXPECT_EQ(ZrUiScript::AskedPickers(), QStringList{QStringLiteral("Open Map")});
    CChildFrameMap* w = FindMapWindowByPath(*frame, path);
    ASSERT_NE(w, nullptr);

    // The tree's "Properties" runs the map properties dialog on the map.
    int shown = 0;
    QString shownPath;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* p = qobject_cast<CDlgMapProperty*>(&d)) {
            ++shown;
            shownPath = p->FieldEdit(CDlgMapProperty::kPath)->text();
        }
        return int(QDialog::Rejected);
    });
    frame->SetTreeSelection([w] { return w; });
    EXPECT_TRUE(Enabled(10412));
    EXPECT_TRUE(frame->OnCommand(10412));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownPath, path);
}

TEST_F(MapOpenCommands, FrameProgressCancelStopsTheGridLoad)
{
    const QString grid = File(QStringLiteral("slow.grd"));
    // Large enough to be read in several blocks, each a progress step.
    opentest::WriteGrid(grid, 1000, 1100);
    // The frame's indicator shows at once; its Cancel is pressed at the
    // first step the load reports.
    GridLoadProgress().SetHooks({});
    InstallMapOpenCommands(*frame);
    qint64 t = 0;
    frame->Progress()->SetClock([&t] { return t += 1000; });
    SetGridLoadPump([this] {
        if (CDlgZrProgress* dlg = frame->Progress()->Dialog())
            dlg->CancelButton()->click();
    });
    EXPECT_EQ(OpenGridAsMap(*frame, grid), nullptr);
    EXPECT_TRUE(Windows().empty());
    EXPECT_FALSE(frame->Progress()->IsActive()) << "the indicator ends with the load";
    SetGridLoadPump({});
    frame->Progress()->SetClock({});
}

} // namespace map_open_commands_tests

namespace map_open_commands_tests {

TEST_F(MapOpenCommands, AGridAToolRewroteIsShownAfresh)
{
    const QString grid = File(QStringLiteral("tool.grd"));
    opentest::WriteGrid(grid, 4, 4);
    InstallMapOpenCommands(*frame);
    ASSERT_TRUE(frame->ReopenWrittenGrid(grid));
    ASSERT_EQ(Windows(kMapFrameGrid).size(), 1u);
    opentest::WriteGrid(grid, 7, 4);
    ASSERT_TRUE(frame->ReopenWrittenGrid(grid));
    ASSERT_EQ(Windows(kMapFrameGrid).size(), 1u);
    ASSERT_NE(Windows(kMapFrameGrid).front()->GetGridData(), nullptr);
    EXPECT_EQ(Windows(kMapFrameGrid).front()->GetGridData()->GetCols(), 7);
}

} // namespace map_open_commands_tests

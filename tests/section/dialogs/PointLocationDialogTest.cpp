/*
 * Checks how the point location dialog turns a stored record into control states and back, and how
 * it applies a change to a layer on a page. Two small line databases provide the columns and lines
 * to choose from; most tests open the dialog through the fixture's Open, change controls, press OK
 * and read m_PointParam. List positions differ from the stored numbers, because lines are sorted,
 * the relief list has an extra first entry and point types are negative codes. The last test gives
 * the dialog a layer instead, and follows the edited copy through undo and redo.
 */
#include "section/dialogs/CDlgSectionPointPosition.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/layers/CSectionPointPosition.h"
#include "section/layers/PointPositionParam.h"
#include "section/layers/SectionLayerTypes.h"

#include "TestSupport.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using zr::section::CSectionPointPosition;
using zr::section::PointPositionParam;

// A database with columns X, Y, Elev, Name (X and Y set) and the lines
// L30, L10, L20 made in that order, so that sorting changes their order.
struct Survey {
    // Column indexes follow the order of the AddChannel calls: X 0, Y 1, Elev 2, Name 3. Line
    // indexes follow creation: L30 is 0, L10 is 1, L20 is 2. The tests use these numbers directly,
    // so a new column or line belongs at the end.
    ZrDataBase db;
    explicit Survey(const QString& path)
    {
        db.SetDbPath(path);
        const int x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
        const int y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
        db.AddChannel(QStringLiteral("Elev"), ZR_STYLE_NUMERIC);
        db.AddChannel(QStringLiteral("Name"), ZR_STYLE_TEXT);
        db.SetXIndex(x);
        db.SetYIndex(y);
        for (const char* number : {"30", "10", "20"}) {
            const int e = db.AddLine(0, QStringLiteral("Line"), QString::fromLatin1(number));
            ZrLine* line = db.GetLine(e);
            // Three points per line; the layer test counts on exactly three symbols after its
            // rebuild.
            const std::vector<double> xs{0.0, 50.0, 100.0};
            const std::vector<double> ys{0.0, 0.0, 0.0};
            line->GetChannel(x)->SetChannelData(xs.data(), 3);
            line->GetChannel(y)->SetChannelData(ys.data(), 3);
        }
        db.SetIndex(0);
    }
};

class PointLocationDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        zr::section::RegisterSectionLayerGroupTypes();
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        zr::SetLanguage(m_language);
        zr::model::CBaseGroup::WaitForClearing();
    }

    std::unique_ptr<CDlgSectionPointPosition> Open(const PointPositionParam& param,
                                                   std::vector<ZrDataBase*> databases)
    {
        auto dlg = std::make_unique<CDlgSectionPointPosition>();
        // The record and the databases must be in place before OnInitDialog, which fills the lists
        // and picks the entries from them. The dialog gets plain pointers, so the databases have
        // to outlive it; here the fixture owns them.
        dlg->m_PointParam = param;
        dlg->SetOpenDatabases(std::move(databases));
        dlg->OnInitDialog();
        return dlg;
    }

    // The scratch folder is declared before the two databases because their initialisers ask it
    // for a path. Members are destroyed in reverse order, so the folder also outlasts the
    // databases in it.
    zrtest::ScratchDir dir;
    Survey first{dir.File(QStringLiteral("First.zdb"))};
    Survey second{dir.File(QStringLiteral("Second.zdb"))};
    int m_language = 1;
};

QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

TEST_F(PointLocationDialog, ADefaultRecordOpensOnTheDatabasesColumnsAndStoresWhatIsShown)
{
    auto dlg = Open(PointPositionParam(), {&first.db, &second.db});
    EXPECT_EQ(Items(dlg->DatabaseList()), (QStringList{"First.zdb", "Second.zdb"}));
    EXPECT_EQ(dlg->m_pDataBase, &first.db);
    // Lines in sorted order, the line index as item data.
    EXPECT_EQ(Items(dlg->LineList()), (QStringList{"L10", "L20", "L30"}));
    // The first row shown is L10, but its item data is 1, its index in the database. OK stores
    // that number and not row 0, as the check of nLine below confirms.
    EXPECT_EQ(dlg->LineList()->itemData(0).toInt(), 1);
    EXPECT_EQ(Items(dlg->ReliefList()), (QStringList{"(Null)", "X", "Y", "Elev", "Name"}));
    EXPECT_EQ(dlg->XList()->currentText(), QStringLiteral("X"));
    EXPECT_EQ(dlg->YCombo()->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(dlg->ReliefList()->currentIndex(), 0);
    EXPECT_EQ(dlg->LabelChannelList()->currentText(), QStringLiteral("Elev"));
    EXPECT_EQ(dlg->PointTypeList()->currentText(), QStringLiteral("Inverted Triangle"));
    EXPECT_EQ(dlg->DisplayLabelList()->currentText(), QStringLiteral("No Display"));
    EXPECT_FALSE(dlg->LabelSizeEdit()->isEnabled());
    EXPECT_FALSE(dlg->LabelChannelList()->isEnabled());
    EXPECT_EQ(dlg->PointSizeEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg->LabelSizeEdit()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dlg->LabelAngleEdit()->text(), QStringLiteral("90"));
    EXPECT_EQ(dlg->LabelXOffsetEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->PointColorButton()->ShownColor(), 0x0000FFu);

    ASSERT_TRUE(dlg->OnBnClickedOk());
    const PointPositionParam& p = dlg->m_PointParam;
    EXPECT_EQ(p.strDBPath, first.db.GetDbPath());
    EXPECT_EQ(p.nLine, 1);
    EXPECT_EQ(p.nXIndex, 0);
    EXPECT_EQ(p.nYIndex, 1);
    // "(Null)" takes row 0 of the relief list, so row r stands for column r - 1 and no choice is
    // stored as -1. The X list has no such row.
    EXPECT_EQ(p.nSurferIndex, -1);
    // Point types are stored as negative codes, row r giving -(r + 1): Circle in row 0 is -1, row
    // 4 is -5, and Inverted Triangle is -7.
    EXPECT_EQ(p.nPointType, -7);
    EXPECT_EQ(p.bShowAnnote, 0);
    EXPECT_EQ(p.nAnnoteChannel, 2);
    EXPECT_EQ(p.dPointSize, 2.0);
    EXPECT_EQ(p.dAnnoteAngle, 90.0);
}

TEST_F(PointLocationDialog, YColumnTakesAColumnInAnyCaseOrANumber)
{
    struct Case {
        const char* typed;
        int yIndex;
        double yValue;
    };
    // A column name wins and leaves the stored value alone, which is why 77.0 survives for "y" and
    // "ELEV". A number sets the index to -1 and becomes the value, so "-3e2" gives -300.
    const Case cases[] = {
        {"12.5", -1, 12.5},
        {"y", 1, 77.0},
        {"ELEV", 2, 77.0},
        {"-3e2", -1, -300.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PointPositionParam param;
        param.dYValue = 77.0;
        param.nYIndex = 1;
        auto dlg = Open(param, {&first.db});
        dlg->YCombo()->setEditText(QString::fromLatin1(c.typed));
        ASSERT_TRUE(dlg->OnBnClickedOk());
        EXPECT_EQ(dlg->m_PointParam.nYIndex, c.yIndex);
        EXPECT_EQ(dlg->m_PointParam.dYValue, c.yValue);
    }
    // Neither a column nor a number: the dialog stays open.
    auto dlg = Open(PointPositionParam(), {&first.db});
    dlg->YCombo()->setEditText(QStringLiteral("north"));
    EXPECT_FALSE(dlg->OnBnClickedOk());
    // The records are not cleared between the cases, so a count of one also shows that none of the
    // four accepted inputs raised a message.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}

TEST_F(PointLocationDialog, AStoredRecordComesBackIntoTheControls)
{
    PointPositionParam param;
    // The path is put in upper case to show that the database is found whatever the case of the
    // letters. After OK the record holds the database's own spelling, so that is the one field
    // changed in the expected record below.
    param.strDBPath = second.db.GetDbPath().toUpper();
    param.nLine = 2;
    param.nXIndex = 2;
    // With index -1 the Y position is a fixed number, so the editable list has to show 0.25
    // instead of a column name.
    param.nYIndex = -1;
    param.dYValue = 0.25;
    param.nSurferIndex = 2;
    param.nPointType = -3;
    param.clrPoint = 0x00FF00;
    param.clrAnnote = 0x112233;
    param.bShowAnnote = 1;
    param.nAnnoteChannel = 3;
    param.dAnnoteSize = 3.125;
    auto dlg = Open(param, {&first.db, &second.db});
    EXPECT_EQ(dlg->m_pDataBase, &second.db);
    EXPECT_EQ(dlg->LineList()->currentText(), QStringLiteral("L20"));
    EXPECT_EQ(dlg->XList()->currentText(), QStringLiteral("Elev"));
    EXPECT_EQ(dlg->YCombo()->currentText(), QStringLiteral("0.25"));
    EXPECT_EQ(dlg->ReliefList()->currentText(), QStringLiteral("Elev"));
    EXPECT_EQ(dlg->PointTypeList()->currentText(), QStringLiteral("Cross"));
    EXPECT_EQ(dlg->LabelColorButton()->ShownColor(), 0x112233u);
    EXPECT_EQ(dlg->DisplayLabelList()->currentIndex(), 1);
    EXPECT_TRUE(dlg->LabelSizeEdit()->isEnabled());
    EXPECT_EQ(dlg->LabelChannelList()->currentText(), QStringLiteral("Name"));
    EXPECT_EQ(dlg->LabelSizeEdit()->text(), QStringLiteral("3.125"));

    ASSERT_TRUE(dlg->OnBnClickedOk());
    PointPositionParam expected = param;
    expected.strDBPath = second.db.GetDbPath();
    // Comparing whole records catches a field that the dialog fails to carry from record to
    // controls and back, even one without a check of its own above.
    EXPECT_TRUE(dlg->m_PointParam == expected);

    // A path of no open database leaves the first selected; a line index
    // that database lacks is not restored.
    param.strDBPath = QStringLiteral("/elsewhere/Gone.zdb");
    param.nLine = 9;
    auto other = Open(param, {&first.db, &second.db});
    EXPECT_EQ(other->m_pDataBase, &first.db);
    EXPECT_EQ(other->LineList()->currentIndex(), 0);
}

TEST_F(PointLocationDialog, ReliefAndLabelChoicesAndTheirChecks)
{
    auto dlg = Open(PointPositionParam(), {&first.db});
    dlg->ReliefList()->setCurrentIndex(1);
    ASSERT_TRUE(dlg->OnBnClickedOk());
    EXPECT_EQ(dlg->m_PointParam.nSurferIndex, 0);

    // Hidden label settings are not checked, shown ones are.
    dlg->LabelSizeEdit()->clear();
    // The label size is empty now, yet OK passes because labels are not displayed. Once they are
    // switched on, the same empty edit blocks OK until a number is entered.
    EXPECT_TRUE(dlg->OnBnClickedOk());
    dlg->DisplayLabelList()->setCurrentIndex(1);
    // Called by hand after the selection changes, since this handler is what enables the label
    // controls.
    dlg->OnSelchangeDisplayLabel();
    EXPECT_TRUE(dlg->LabelSizeEdit()->isEnabled());
    EXPECT_FALSE(dlg->OnBnClickedOk());
    dlg->LabelSizeEdit()->setText(QStringLiteral("4"));
    ASSERT_TRUE(dlg->OnBnClickedOk());
    EXPECT_EQ(dlg->m_PointParam.bShowAnnote, 1);
    EXPECT_EQ(dlg->m_PointParam.dAnnoteSize, 4.0);

    // The colour chooser's answer becomes the point colour; cancel keeps it.
    zr::ZrUiScript::PushColorAnswer(QColor(1, 2, 3));
    dlg->OnPointColor();
    // The chosen colour goes into the record at once, without OK, packed with red in the lowest
    // byte. An invalid QColor stands for a cancelled chooser.
    EXPECT_EQ(dlg->m_PointParam.clrPoint, 0x030201);
    EXPECT_EQ(dlg->PointColorButton()->ShownColor(), 0x030201u);
    zr::ZrUiScript::PushColorAnswer(QColor());
    dlg->OnPointColor();
    EXPECT_EQ(dlg->m_PointParam.clrPoint, 0x030201);
}

TEST_F(PointLocationDialog, WithoutOpenDatabasesNothingIsStored)
{
    PointPositionParam param;
    param.nLine = 4;
    auto dlg = Open(param, {});
    EXPECT_EQ(dlg->DatabaseList()->count(), 0);
    EXPECT_EQ(dlg->LineList()->count(), 0);
    EXPECT_FALSE(dlg->OnBnClickedOk());
    // A refused OK must leave the record as it came in, so the line index 4 is still there
    // although there was no database to look it up in.
    EXPECT_EQ(dlg->m_PointParam.nLine, 4);
    EXPECT_EQ(dlg->m_pDataBase, nullptr);
}

TEST_F(PointLocationDialog, EditingALayerIsOneUndoStepAndRebuildsTheCopy)
{
    zr::model::ZrSecBasemap page;
    zr::model::ParentName view;
    view.strName = QStringLiteral("S1");
    view.nId = 1;
    view.nKind = zr::model::kViewKindMain;
    view.rcView = zr::model::D2DBox(0, 20, 0, 20);
    page.AddViews({view});
    auto made = std::make_unique<CSectionPointPosition>();
    // The frame values agree with each other: the plot runs from 1 to 11 across, 10 units, and 100
    // data units at a scale of 0.1 give the same 10.
    made->Frame.PlotRect = zr::model::D2DBox(1.0, 11.0, 2.0, 4.0);
    made->Frame.DataXMax = 100.0;
    made->Frame.ScaleX = 0.1;
    made->PointParam.strDBPath = first.db.GetDbPath();
    made->PointParam.nLine = 0;
    made->PointParam.nXIndex = 0;
    made->PointParam.nYIndex = 1;
    made->PointParam.nPointType = -1;
    ASSERT_TRUE(made->Rebuild(first.db));
    // The page takes ownership of the layer and hands back a plain pointer. That pointer is still
    // used after the edit, which works because the undo record keeps the replaced layer alive.
    auto* layer = static_cast<CSectionPointPosition*>(
        page.AddGroup(QStringLiteral("Point Location"), std::move(made), QStringLiteral("S1"), 1, false));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(page.GetHistory(), nullptr);

    CDlgSectionPointPosition dlg;
    // With a layer set, the dialog opens on that layer's own record: it shows Circle, while a
    // default record would show Inverted Triangle.
    dlg.m_pGroup = layer;
    dlg.SetOpenDatabases({&first.db});
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.PointTypeList()->currentText(), QStringLiteral("Circle"));
    dlg.PointTypeList()->setCurrentIndex(4);
    ASSERT_TRUE(dlg.OnBnClickedOk());

    auto* now = dynamic_cast<CSectionPointPosition*>(page.FindGroupInView(QStringLiteral("Point Location"), 1));
    ASSERT_NE(now, nullptr);
    // OK does not alter the layer in place. An edited copy takes its place on the page, and the
    // dialog's m_pGroup has to follow it, or a further OK would work on the layer that has been
    // taken off.
    EXPECT_NE(now, layer);
    EXPECT_EQ(dlg.m_pGroup, now);
    EXPECT_EQ(now->PointParam.nPointType, -5);
    ASSERT_EQ(now->GetPointCount(), 3);
    EXPECT_EQ(now->GetPoint(0)->symbolCode, -5);
    // The layer as it was waits in the undo record.
    EXPECT_EQ(layer->PointParam.nPointType, -1);
    page.GetHistory()->Undo();
    // Undo and redo exchange the two objects themselves rather than building new ones, so the
    // pointers are compared and both must stay alive in the history while they are off the page.
    EXPECT_EQ(page.FindGroupInView(QStringLiteral("Point Location"), 1), layer);
    EXPECT_EQ(layer->GetPoint(0)->symbolCode, -1);
    page.GetHistory()->Redo();
    EXPECT_EQ(page.FindGroupInView(QStringLiteral("Point Location"), 1), now);
}

} // namespace

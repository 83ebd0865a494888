// The ways into the section tools' dialogs, one typed case per tool: each
// tool's commands on the active database window open its creation dialog on
// that database; the section layer pane's "Add Features" entry on a section
// group opens the same dialog set to add to that group, and "Properties" of
// the tool's layer opens its properties dialog on the layer and its database.
// The sounding charts have no "Add Features" entry: only their "Properties"
// are typed cases here.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "SectionToolTestSupport.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionCDI.h"
#include "section/dialogs/CDlgSectionCDIProperty.h"
#include "section/electrical/CDlgSectionDecayCurve.h"
#include "section/electrical/CDlgSectionDecayCurveProperty.h"
#include "section/electrical/CDlgSectionLine.h"
#include "section/electrical/CDlgSectionLineProperty.h"
#include "section/electrical/CDlgSectionPointContrastProperty.h"
#include "section/electrical/CDlgSectionPointEditProperty.h"
#include "section/frame/SectionCdiCommands.h"
#include "section/frame/SectionCurveCommands.h"
#include "section/frame/SectionDecayCommands.h"
#include "section/frame/SectionPointContrastCommands.h"
#include "section/frame/SectionPointEditCommands.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/CSectionPoint.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using namespace zr;

// One tool: its database commands, its installers, the pane's "Add Features"
// entry, and its dialog and layer classes.
struct CdiTool {
    using Dialog = section::CDlgSectionCDI;
    using Property = section::CDlgSectionCDIProperty;
    using Layer = section::CSectionCDI;
    static std::vector<int> Commands() { return {33300}; }
    static void InstallDatabaseTools() { InstallSectionCdiTools(); }
    static void InstallPaneHooks(CMainFrame& frame) { InstallSectionCdiPaneHooks(frame); }
    static constexpr int kAddFeatures = CSectionGroupTools::kCmdAddResistivityDepth;
};

struct DecayTool {
    using Dialog = section::CDlgSectionDecayCurve;
    using Property = section::CDlgSectionDecayCurveProperty;
    using Layer = section::CSectionDecayCurve;
    static std::vector<int> Commands() { return {33290}; }
    static void InstallDatabaseTools() { InstallSectionDecayDatabaseTools(); }
    static void InstallPaneHooks(CMainFrame& frame) { InstallSectionDecayPaneHooks(frame); }
    static constexpr int kAddFeatures = CSectionGroupTools::kCmdAddDecayCurve;
};

// "Section Curve Map" and "Section Line Map" open the same dialog.
struct CurveTool {
    using Dialog = section::CDlgSectionLine;
    using Property = section::CDlgSectionLineProperty;
    using Layer = section::CSectionLine;
    static std::vector<int> Commands() { return {33235, 33642}; }
    static void InstallDatabaseTools() { InstallSectionCurveDatabaseTools(); }
    static void InstallPaneHooks(CMainFrame& frame) { InstallSectionCurvePaneHooks(frame); }
    static constexpr int kAddFeatures = CSectionGroupTools::kCmdAddSectionCurve;
};

template <class Tool>
class SectionToolCommandsTest : public sectiontooltest::SectionToolTest {
protected:
    void SetUp() override { this->SetUpTool(Tool::Commands(), &Tool::InstallDatabaseTools); }
};

using Tools = ::testing::Types<CdiTool, DecayTool, CurveTool>;
TYPED_TEST_SUITE(SectionToolCommandsTest, Tools);

TYPED_TEST(SectionToolCommandsTest, EachCommandOpensTheCreationDialogOnTheActiveDatabase)
{
    using Dialog = typename TypeParam::Dialog;
    CChildFrame* window = this->Open(this->MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(window, nullptr);
    for (int command : TypeParam::Commands()) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(HasDatabaseTool(command));
        int runs = 0;
        ZrDataBase* seen = nullptr;
        int lines = -1;
        bool addToView = true;
        ZrModalDialog::SetRunner([&](QDialog& dialog) {
            ++runs;
            if (auto* tool = dynamic_cast<Dialog*>(&dialog)) {
                seen = tool->m_pDataBase;
                lines = tool->m_lineList->count();
                addToView = tool->m_bAddToView != 0;
            }
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(this->frame->OnCommand(command));
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(seen, window->GetDataBase());
        EXPECT_EQ(lines, window->GetDataBase()->GetLineCount());
        EXPECT_FALSE(addToView);
    }
}

// The pane's ways in need a section window beside the database window.
TYPED_TEST(SectionToolCommandsTest, ThePaneAddsToASectionGroupAndOpensTheLayersProperties)
{
    using Dialog = typename TypeParam::Dialog;
    using Property = typename TypeParam::Property;
    using Layer = typename TypeParam::Layer;
    typename TestFixture::SectionBeside at;
    ASSERT_NO_FATAL_FAILURE(this->OpenSectionBeside(&TypeParam::InstallPaneHooks, QStringLiteral("Tool.zsec"),
                                                    QStringLiteral("Profile"), at));
    CChildFrame* dbWindow = at.dbWindow;
    const int group = at.group;
    auto owned = std::make_unique<Layer>();
    owned->DatabasePath = dbWindow->GetDataBase()->GetDbPath();
    Layer* layer = TestFixture::AddLayer(at, QStringLiteral("Profile"), std::move(owned));

    CSectionGroupTools* pane = this->Pane();
    ASSERT_NE(pane, nullptr);
    auto find = [pane](const QString& text) -> QTreeWidgetItem* {
        const QList<QTreeWidgetItem*> hits =
            pane->Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? nullptr : hits.front();
    };

    // The tool's "Add Features" entry on the group view: the creation dialog
    // adds to that group, whose name it shows and does not let change.
    QTreeWidgetItem* groupItem = find(QStringLiteral("G"));
    ASSERT_NE(groupItem, nullptr);
    pane->Tree()->setCurrentItem(groupItem);
    int viewId = -2;
    QString groupText;
    bool groupEditable = true;
    ZrDataBase* seen = nullptr;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* tool = dynamic_cast<Dialog*>(&d); tool && tool->m_bAddToView == 1) {
            viewId = tool->m_nViewId;
            groupText = tool->m_groupName->text();
            groupEditable = tool->m_groupName->isEnabled();
            seen = tool->m_pDataBase;
        }
        return int(QDialog::Rejected);
    });
    pane->OnCommand(TypeParam::kAddFeatures);
    EXPECT_EQ(viewId, group);
    EXPECT_EQ(groupText, QStringLiteral("G"));
    EXPECT_FALSE(groupEditable);
    EXPECT_EQ(seen, dbWindow->GetDataBase());

    // "Properties" of the layer: the properties dialog on that layer, with
    // its database chosen.
    Layer* edited = nullptr;
    ZrDataBase* chosen = nullptr;
    ASSERT_NO_FATAL_FAILURE(TestFixture::template RunLayerProperties<Property>(*pane, QStringLiteral("Profile"),
                                                                               [&](Property& props) {
                                                                                   edited = props.m_pGroup;
                                                                                   chosen = props.m_pDataBase;
                                                                               }));
    EXPECT_EQ(edited, layer);
    EXPECT_EQ(chosen, dbWindow->GetDataBase());
}

// A sounding chart: its database command, its installers, and its
// properties dialog and layer classes.
struct PointEditChart {
    using Property = section::CDlgSectionPointEditProperty;
    using Layer = section::CSectionPoint;
    static std::vector<int> Commands() { return {33305}; }
    static void InstallDatabaseTools() { InstallSectionPointEditDatabaseTools(); }
    static void InstallPaneHooks(CMainFrame& frame) { InstallSectionPointEditPaneHooks(frame); }
};

struct PointContrastChart {
    using Property = section::CDlgSectionPointContrastProperty;
    using Layer = section::CSectionPointContrast;
    static std::vector<int> Commands() { return {33306}; }
    static void InstallDatabaseTools() { InstallSectionPointContrastDatabaseTools(); }
    static void InstallPaneHooks(CMainFrame& frame) { InstallSectionPointContrastPaneHooks(frame); }
};

template <class Chart>
class SectionChartPaneTest : public sectiontooltest::SectionToolTest {
protected:
    void SetUp() override { this->SetUpTool(Chart::Commands(), &Chart::InstallDatabaseTools); }
};

using Charts = ::testing::Types<PointEditChart, PointContrastChart>;
TYPED_TEST_SUITE(SectionChartPaneTest, Charts);

// "Properties" of the chart in the pane: its properties dialog on that
// layer, with its database chosen and the chart's view name shown.
TYPED_TEST(SectionChartPaneTest, PropertiesOpenTheLayersDialogOnItsDatabase)
{
    using Property = typename TypeParam::Property;
    using Layer = typename TypeParam::Layer;
    typename TestFixture::SectionBeside at;
    ASSERT_NO_FATAL_FAILURE(this->OpenSectionBeside(&TypeParam::InstallPaneHooks, QStringLiteral("Chart.zsec"),
                                                    QStringLiteral("Chart"), at));
    auto owned = std::make_unique<Layer>();
    owned->m_strDBPath = at.dbWindow->GetDataBase()->GetDbPath();
    Layer* layer = TestFixture::AddLayer(at, QStringLiteral("Chart"), std::move(owned));

    CSectionGroupTools* pane = this->Pane();
    ASSERT_NE(pane, nullptr);
    Layer* edited = nullptr;
    ZrDataBase* chosen = nullptr;
    QString name;
    ASSERT_NO_FATAL_FAILURE(TestFixture::template RunLayerProperties<Property>(*pane, QStringLiteral("Chart"),
                                                                               [&](Property& props) {
                                                                                   edited = props.m_pGroup;
                                                                                   chosen = props.m_pDataBase;
                                                                                   name = props.m_mapName->text();
                                                                               }));
    EXPECT_EQ(edited, layer);
    EXPECT_EQ(chosen, at.dbWindow->GetDataBase());
    EXPECT_EQ(name, QStringLiteral("Chart"));
}

} // namespace

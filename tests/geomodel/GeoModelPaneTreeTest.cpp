// The model pane in a main frame: which model it shows, the legend after
// the series dialog, and the model tree's events (check boxes, label edits,
// deletes, selections, the point dialogs, expansion, the highlighted
// items). The library's tree operations are scripted here.
#include "GeoModelDocTestSupport.h"

#include "geomodel/panes/CGeoModelManager.h"
#include "geomodel/panes/CGeoModelStrataLegend.h"
#include "geomodel/panes/CGeoModelTree.h"
#include "geomodel/view2d/CGeoModelTabView.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "geomodel/view3d/CGeoModel3DView.h"
#include "libs/strata/CCallBackFunc.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/C2DGMLayer.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointF>
#include <QSplitter>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::geomodel;
using zr::strata::C2DGMLayer;
using zr::strata::GeoTreeCheck;
using zr::strata::StrataParam;
using zr::strata::ZrGeoModelBase;

namespace geomodel_pane_tree_tests {

// Counts the paint events of a widget and of everything inside it.
class PaneTreePaintCounter : public QObject {
public:
    // Watches the root and the descendants it has at this moment, at any depth. A child created
    // later is not counted, so the counter is made once the widget is complete.
    explicit PaneTreePaintCounter(QWidget* root)
    {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The event goes on to the widget, which paints as usual while it is counted.
        return false;
    }
};

// What the scripted library and views were asked.
struct PaneTreeCalls {
    // Entries are kept in the order of the calls. Tests empty the record with calls = {} or clear
    // the list they look at, so that counts refer to one action.
    std::vector<std::pair<int, bool>> checks; // kind, new state
    std::vector<std::pair<int, bool>> expansions;
    std::vector<QString> renames;
    std::vector<int> deletes; // kinds
    // Views are kept only to be compared with the one expected.
    std::vector<std::pair<CGeoModelView*, int>> selections;          // view, kind
    // Filled together with selections: entry i names the stratum of selections[i].
    std::vector<QString> selectedStrata;
    // The second value is 0 for both kinds of points, 1 for features and 2 for occurrences.
    std::vector<std::pair<CGeoModelView*, int>> clears;              // view, which
    std::vector<QString> dialogs;
};

// The kind is fixed to stratum, so onlap alone decides between "(Onlap)" and "(Erode)" in the
// legend. The colour has red in its low byte, which makes 0x00FFFF yellow.
StrataParam PaneTreeStratum(const char* series, const char* name, bool onlap, std::uint32_t colour)
{
    StrataParam p;
    p.kind = strata::kStrataKindStratum;
    p.series = QString::fromUtf8(series);
    p.name = QString::fromUtf8(name);
    p.flag = onlap;
    p.colour = colour;
    return p;
}

// A frame with the model pane floating. OpenWithLayers adds a window with a filled model and sets
// the pointers below, and Script replaces the tree's operations by recorders that write to calls.
// A test that leaves Script out runs on the model's own operations.
class GeoModelPaneTree : public geomodel_doc_test::GeoModelFrameTest {
protected:
    void SetUp() override
    {
        // The base creates the frame, so it goes first.
        GeoModelFrameTest::SetUp();
        ASSERT_TRUE(frame->CreateToolbarsAndPanes());
        QDockWidget* pane = frame->Pane(kGeoModelPane);
        ASSERT_NE(pane, nullptr);
        // Tree() and the tests use Manager() without checking it, so a pane of the wrong type has
        // to stop the test here.
        ASSERT_NE(Manager(), nullptr);
        // Shown on its own, so that clicks reach the tree and the legend
        // paints.
        pane->setFloating(true);
        pane->show();
        pane->resize(320, 640);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The actions are static and their lambdas hold this fixture's pointer, so they must be
        // dropped before the fixture dies. An empty set brings back the model's own operations for
        // the next test.
        CGeoModelTree::SetActions({});
        // The refresh is global too. It is ended before the base takes down the frame, so that it
        // cannot reach a view that is gone.
        strata::DisableViewRefresh();
        GeoModelFrameTest::TearDown();
    }

    // Looked up on each call and null when the pane is missing or holds another widget.
    CGeoModelManager* Manager() const
    {
        QDockWidget* pane = frame->Pane(kGeoModelPane);
        return pane ? qobject_cast<CGeoModelManager*>(pane->widget()) : nullptr;
    }
    CGeoModelTree* Tree() const { return Manager()->Tree(); }
    // One item model serves all documents. It shows whichever model is bound to the pane, so
    // opening another document replaces the items.
    QStandardItemModel* Items() const { return CGeoModelDoc::ModelTree(); }

    // A model window with two plans (A, then B, with the data of stratum
    // "Sand") and one section; plan A's tab is the current one.
    void OpenWithLayers(const QString& name = QStringLiteral("m.zrGModel"))
    {
        window = Open(name);
        ASSERT_NE(window, nullptr);
        doc = window->GetModelDoc();
        model = doc->GetModel();
        // The elevations 0 and -10 tell the plans apart, and the points put into plan B below lie
        // on its level of -10.
        planA = model->AddPlan(QStringLiteral("Plan A"), 0.0);
        planB = model->AddPlan(QStringLiteral("Plan B"), -10.0);
        section = model->AddSection(QStringLiteral("Section 1"), {QPointF(0, 0), QPointF(100, 0)});
        // The index operator creates the entry "Sand", as the new plan has no strata data yet.
        strata::GMStrataData& sand = planB->strataData[QStringLiteral("Sand")];
        // One line of two points. Selecting the features of "Sand" therefore selects 2 points.
        sand.featureLines.push_back({strata::Point3d{1, 2, -10}, strata::Point3d{3, 4, -10}});
        // A single default occurrence is enough to give the stratum an occurrences item in the
        // tree.
        sand.occurrences.resize(1);
        // The layers were added to the model directly, so tabs and tree are brought up to date by
        // hand, and before a tab is selected, which has to exist by then.
        window->GetPlanTabPane()->SyncTabs(*model);
        window->GetSectionTabPane()->SyncTabs(*model);
        model->RefreshTreeCtrl();
        window->GetPlanTabPane()->SelectLayerTab(planA);
        QCoreApplication::processEvents();
    }

    // Searches the whole tree by kind and, if given, by layer; null means that nothing matches.
    // The stack hands out the last row first, so among the sibling plans A and B a search without
    // a layer finds B. Pass the layer where several items share a kind. A refill of the branch
    // deletes the item returned, so tests search again after each operation.
    QStandardItem* Find(int kind, const C2DGMLayer* layer = nullptr) const
    {
        std::vector<QStandardItem*> pending{Items()->invisibleRootItem()};
        while (!pending.empty()) {
            QStandardItem* item = pending.back();
            pending.pop_back();
            // The invisible root carries no item data and must not match. Layers are stored in the
            // items as plain integers, so the pointer is compared in that form.
            if (item != Items()->invisibleRootItem() && item->data(strata::kTreeKindRole).toInt() == kind &&
                (!layer || item->data(strata::kTreeLayerRole).value<quintptr>() == reinterpret_cast<quintptr>(layer)))
                return item;
            for (int r = 0; r < item->rowCount(); ++r)
                pending.push_back(item->child(r));
        }
        return nullptr;
    }

    // The scripted library: checks answered by kind, renames through the
    // model's own layer rename, deletes reported done.
    void Script(std::map<int, GeoTreeCheck> checkAnswers = {})
    {
        GeoModelTreeActions a;
        // The answers are captured by value, because the action lives on in the tree after Script
        // has returned. A kind without an answer of its own gets Ignored.
        a.check = [this, checkAnswers](ZrGeoModelBase&, const QStandardItem& item, bool checked) {
            const int kind = item.data(strata::kTreeKindRole).toInt();
            calls.checks.emplace_back(kind, checked);
            const auto it = checkAnswers.find(kind);
            return it == checkAnswers.end() ? GeoTreeCheck::Ignored : it->second;
        };
        a.expanded = [this](ZrGeoModelBase&, const QStandardItem& item, bool expanded) {
            calls.expansions.emplace_back(item.data(strata::kTreeKindRole).toInt(), expanded);
        };
        // Only plans and sections may be renamed. Both carry a layer, which the rename action
        // below relies on when it turns the stored integer back into a pointer.
        a.canRename = [](const ZrGeoModelBase&, const QStandardItem& item) {
            const int kind = item.data(strata::kTreeKindRole).toInt();
            return kind == strata::kTreePlan || kind == strata::kTreeSection;
        };
        a.rename = [this](ZrGeoModelBase& m, const QStandardItem& item, const QString& text) {
            calls.renames.push_back(text);
            auto* layer = reinterpret_cast<C2DGMLayer*>(item.data(strata::kTreeLayerRole).value<quintptr>());
            // The model's verdict is passed on, so a name that is already taken comes back as
            // refused.
            return m.Rename2DLayer(layer, text);
        };
        // Reports success without removing anything. The items stay in the tree, so one test can
        // delete a folder and then the entries inside it.
        a.deleteItem = [this](ZrGeoModelBase&, const QStandardItem& item) {
            calls.deletes.push_back(item.data(strata::kTreeKindRole).toInt());
            return true;
        };
        a.selectPoints = [this](CGeoModelView& view, int kind, const QString& stratum) {
            calls.selections.emplace_back(&view, kind);
            calls.selectedStrata.push_back(stratum);
        };
        a.clearSelection = [this](CGeoModelView& view, int which) { calls.clears.emplace_back(&view, which); };
        // Notes whether the view refresh is on at the moment the dialog runs, which cannot be seen
        // after the command has returned.
        a.modifyFeatures = [this](ZrGeoModelBase&, C2DGMLayer& layer, const QString& stratum, QWidget*) {
            calls.dialogs.push_back(QStringLiteral("features %1 %2 %3")
                                        .arg(layer.name, stratum, strata::IsViewRefreshEnabled() ? "live" : "dead"));
            // Read when the dialog is called and not when Script runs, so a test can change the
            // result between two commands.
            return modifyResult;
        };
        a.modifyOccurrences = [this](ZrGeoModelBase&, C2DGMLayer& layer, const QString& stratum, QWidget*) {
            calls.dialogs.push_back(QStringLiteral("occurrences %1 %2").arg(layer.name, stratum));
            return modifyResult;
        };
        a.layerProperty = [this](C2DGMLayer& layer, QWidget*) {
            calls.dialogs.push_back(QStringLiteral("properties %1").arg(layer.name));
            return 0;
        };
        CGeoModelTree::SetActions(a);
    }

    // Clicks the box the way a user does. The operation may refill the branch and delete the item
    // passed in, so the caller has to search for it again afterwards unless the action is scripted
    // and leaves the tree alone.
    void ClickCheckBox(QStandardItem* item)
    {
        const QModelIndex index = item->index();
        // The row is brought into sight first, since a click outside the viewport would miss it.
        Tree()->scrollTo(index);
        const QRect box = Tree()->CheckBoxRect(index);
        // An empty rectangle means that the item offers no box, and its centre would be a click
        // somewhere else.
        ASSERT_FALSE(box.isEmpty());
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the tree.
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        // The model is told once the view is done with the click.
        QCoreApplication::sendPostedEvents(Tree(), QEvent::MetaCall);
    }

    // Plans and sections have separate tab panes, and the layer's kind decides which one to ask.
    QString TabText(const C2DGMLayer* layer) const
    {
        CGeoModelTabView* tabs = layer->kind == strata::kLayerPlan ? window->GetPlanTabPane()
                                                                    : window->GetSectionTabPane();
        return tabs->Tabs()->tabText(tabs->FindLayerTab(layer));
    }

    // Set by OpenWithLayers together with the pointers below. A second call moves them all on to
    // the newer window.
    CChildFrameGeoModel* window = nullptr;
    CGeoModelDoc* doc = nullptr;
    ZrGeoModelBase* model = nullptr;
    C2DGMLayer* planA = nullptr;
    C2DGMLayer* planB = nullptr;
    C2DGMLayer* section = nullptr;
    PaneTreeCalls calls;
    // What the scripted point dialogs return: 1 for a change, 0 for none.
    int modifyResult = 1;
};

TEST_F(GeoModelPaneTree, ThePaneShowsTheActiveModelAndClearsWhenItsDocumentGoes)
{
    EXPECT_EQ(Manager()->GetModel(), nullptr);
    // The tree is attached to the shared items before any document exists, so later documents only
    // refill them.
    EXPECT_EQ(Tree()->model(), Items());
    OpenWithLayers(QStringLiteral("a.zrGModel"));
    ZrGeoModelBase* first = model;
    EXPECT_EQ(Manager()->GetModel(), first);
    EXPECT_EQ(Tree()->GetModel(), first);
    EXPECT_EQ(Manager()->Legend()->GetModel(), first);
    EXPECT_NE(Find(strata::kTreePlan, planB), nullptr);

    // Another model binds the pane to it.
    CChildFrameGeoModel* second = Open(QStringLiteral("b.zrGModel"));
    // The new window becomes the active one, and the pane follows without being told by the test.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Manager()->GetModel(), second->GetModelDoc()->GetModel());
    // Plan B still exists in the first document, but the shared items now show the second model.
    EXPECT_EQ(Find(strata::kTreePlan, planB), nullptr);

    ASSERT_TRUE(CloseAllGeoModelFrames(*frame));
    // Closed windows are deleted later, and processEvents does not deliver such deletions outside
    // an event loop, so they are sent explicitly. Only then are the documents gone and the pane
    // has to have let go of their models.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(CGeoModelDoc::ShownModel(), nullptr);
    EXPECT_EQ(Manager()->GetModel(), nullptr);
    EXPECT_EQ(Tree()->GetModel(), nullptr);
    EXPECT_EQ(Items()->rowCount(), 0);
    EXPECT_FALSE(Manager()->Legend()->IsRendered());
    // A resize paints the legend again: white, with no model behind it.
    Manager()->resize(Manager()->width() + 10, Manager()->height() + 10);
    const QImage shot = Manager()->Legend()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(4, 4), QColor(255, 255, 255));
}

TEST_F(GeoModelPaneTree, TheSeriesDialogOpensFromTheLegendOfTheActiveModelWindowAndRedrawsIt)
{
    OpenWithLayers();
    int runs = 0;
    GeoModelDocDialogs dialogs;
    // Stands in for the series dialog: it changes the model as the user would and returns 1 to
    // report the change.
    dialogs.createStrata = [&runs](ZrGeoModelBase& m, QWidget*) {
        ++runs;
        m.SetStratigraphy({{QStringLiteral("Upper"), true}, {QStringLiteral("Lower"), false}},
                          {PaneTreeStratum("Upper", "Sand", true, 0x00FFFF),
                           PaneTreeStratum("Upper", "Clay", true, 0x00FF00),
                           PaneTreeStratum("Lower", "Granite", false, 0x808080)});
        return 1;
    };
    CGeoModelDoc::SetDialogs(dialogs);
    CGeoModelStrataLegend* legend = Manager()->Legend();
    ASSERT_TRUE(legend->Groups().empty());
    // Taken with no strata, when the extent is the header alone.
    const int emptyHeight = legend->Extent().height();

    // Beside the link nothing happens; on it the dialog runs and the legend
    // shows the new column at once, its row as high as it needs.
    EXPECT_FALSE(legend->ClickAt(QPoint(legend->EditLink().right() + 10, legend->EditLink().center().y())));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(legend->ClickAt(legend->EditLink().center()));
    EXPECT_EQ(runs, 1);
    // Three strata in two series. With their type rows that is 5 rows of 15, so the legend grows
    // by 75 pixels.
    ASSERT_EQ(legend->Groups().size(), 2u);
    EXPECT_EQ(legend->Groups()[0].type, QStringLiteral("(Onlap)"));
    EXPECT_EQ(legend->Groups()[1].type, QStringLiteral("(Erode)"));
    EXPECT_GT(legend->Extent().height(), emptyHeight);
    EXPECT_EQ(Manager()->LegendRowHeight(), legend->Extent().height());

    // The document's own command (menu or toolbar) redraws the legend too.
    dialogs.createStrata = [](ZrGeoModelBase& m, QWidget*) {
        m.SetStratigraphy({{QStringLiteral("Only"), false}}, {PaneTreeStratum("Only", "Marl", false, 0xFF)});
        return 1;
    };
    CGeoModelDoc::SetDialogs(dialogs);
    // The command does not pass through the legend, so this shows that the document itself tells
    // the pane to lay the legend out again.
    EXPECT_TRUE(doc->OnCommand(kCmdGeoStrata));
    ASSERT_EQ(legend->Groups().size(), 1u);
    EXPECT_EQ(legend->Groups()[0].series, QStringLiteral("Only"));
    EXPECT_EQ(Manager()->LegendRowHeight(), legend->Extent().height());

    // With another kind of window active the link does nothing.
    frametest::FakeFrame* map = Add(ZrDocKind::Map, File(QStringLiteral("x.map")));
    // The model remains in the pane while the map is active, so the link is still drawn and can be
    // clicked.
    Activate(map);
    runs = 0;
    // The comma expression counts the call and returns 0, which reports no change.
    dialogs.createStrata = [&runs](ZrGeoModelBase&, QWidget*) { return ++runs, 0; };
    CGeoModelDoc::SetDialogs(dialogs);
    legend->ClickAt(legend->EditLink().center());
    EXPECT_EQ(runs, 0);
}

TEST_F(GeoModelPaneTree, RootAndLayerCheckBoxesStayAsTheyAre)
{
    OpenWithLayers();
    // Refused means that the box has to go back to its former state, unlike an accepted change,
    // which keeps the new one.
    Script({{strata::kTreePlansRoot, GeoTreeCheck::Refused},
            {strata::kTreePlan, GeoTreeCheck::Refused},
            {strata::kTreeSection, GeoTreeCheck::Refused},
            {strata::kTreeSectionsRoot, GeoTreeCheck::Refused}});
    const struct {
        int kind;
        const C2DGMLayer* layer;
    } cases[] = {{strata::kTreePlansRoot, nullptr},
                 {strata::kTreeSectionsRoot, nullptr},
                 {strata::kTreePlan, planA},
                 {strata::kTreeSection, section}};
    for (const auto& c : cases) {
        QStandardItem* item = Find(c.kind, c.layer);
        ASSERT_NE(item, nullptr) << c.kind;
        // Even shown with a box, it never changes.
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
        // Cleared after the box has been prepared, so that only the click is counted.
        calls.checks.clear();
        ClickCheckBox(item);
        // Searched again, as the item may have been replaced while the click was handled.
        item = Find(c.kind, c.layer);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->checkState(), Qt::Unchecked) << c.kind;
        // Exactly one question: putting the box back changes the item once more, and that must not
        // be taken for another click. The state asked for is true, as the box started unchecked.
        ASSERT_EQ(calls.checks.size(), 1u) << c.kind;
        EXPECT_EQ(calls.checks[0], std::make_pair(c.kind, true)) << c.kind;
    }
}

// The answer to a check decides who redraws. Changed3D repaints the 3D view and leaves the others
// untouched, while Changed2D marks the plan and the section view for a rebuild.
TEST_F(GeoModelPaneTree, AThreeDCheckRepaintsOnlyTheThreeDViewATwoDOneRebuildsThePlans)
{
    OpenWithLayers();
    Script({{strata::kTreeInterfaces, GeoTreeCheck::Changed3D}, {strata::kTreePicture, GeoTreeCheck::Changed2D}});
    // The items a computed model and a picture have.
    auto* faces = new QStandardItem(QStringLiteral("Interfaces"));
    // Kind and check state are set before the item joins the tree, so that it arrives complete and
    // preparing it does not look like a click. appendRow takes over the ownership.
    faces->setData(int(strata::kTreeInterfaces), strata::kTreeKindRole);
    faces->setCheckable(true);
    faces->setCheckState(Qt::Checked);
    Find(strata::kTree3DRoot)->appendRow(faces);
    auto* picture = new QStandardItem(QStringLiteral("air photo"));
    picture->setData(int(strata::kTreePicture), strata::kTreeKindRole);
    // The layer is stored as an integer, the form in which Find and the rename action read it
    // back.
    picture->setData(QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(planA)), strata::kTreeLayerRole);
    picture->setCheckable(true);
    picture->setCheckState(Qt::Checked);
    Find(strata::kTreePictures, planA)->appendRow(picture);

    CGeoModelView* plan = window->GetPlanTabPane()->ActiveView();
    CGeoModelView* sectionView = window->GetSectionTabPane()->ActiveView();
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(sectionView, nullptr);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // A rebuild left over from opening the window would make the checks after the first click
    // meaningless.
    ASSERT_FALSE(plan->RebuildPending());
    PaneTreePaintCounter planPaints(plan);
    PaneTreePaintCounter sectionPaints(sectionView);
    // Without GL the view shows a message panel over itself: out of the way,
    // the view's own repaints can be seen.
    if (QWidget* panel = window->Get3DViewPane()->NoGlPanel())
        panel->hide();
    // Hiding the panel causes paints of its own. They are worked off before the 3D counter is
    // created, so that it sees only those caused by the click.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    PaneTreePaintCounter paints3D(window->Get3DViewPane());

    ClickCheckBox(faces);
    EXPECT_EQ(faces->checkState(), Qt::Unchecked);
    EXPECT_FALSE(plan->RebuildPending());
    EXPECT_FALSE(sectionView->RebuildPending());
    // Paints are queued, so the counters are read only after some rounds of events.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_GT(paints3D.paints, 0);
    EXPECT_EQ(planPaints.paints, 0);
    EXPECT_EQ(sectionPaints.paints, 0);

    ClickCheckBox(picture);
    EXPECT_EQ(picture->checkState(), Qt::Unchecked);
    // Checked before events run again, because the next rounds would carry out the rebuild and
    // clear the mark.
    EXPECT_TRUE(plan->RebuildPending());
    EXPECT_TRUE(sectionView->RebuildPending());
    EXPECT_EQ(calls.checks, (std::vector<std::pair<int, bool>>{{strata::kTreeInterfaces, false},
                                                                {strata::kTreePicture, false}}));
}

TEST_F(GeoModelPaneTree, ALabelEditGoesThroughTheModelAndTheTabFollows)
{
    OpenWithLayers();
    Script();
    // The order matters: the first two rows need the plan to be called "Plan A" still, and the
    // last one renames it for good. Blanks at the ends are cut off, so "   " becomes empty and is
    // dropped, while "  Top  " becomes "Top".
    const struct {
        const char* typed;
        bool asked;      // the model is asked at all
        const char* label; // the label afterwards
    } cases[] = {
        {"   ", false, "Plan A"},   // blanks change nothing
        {"Plan B", true, "Plan A"}, // the model refuses a taken name
        {"  Top  ", true, "Top"},
    };
    for (const auto& c : cases) {
        calls.renames.clear();
        // Fetched for each case, because a successful rename may refill the tree and leave an
        // older index invalid.
        const QModelIndex index = Find(strata::kTreePlan, planA)->index();
        ASSERT_TRUE(Tree()->CanEditLabel(index));
        Tree()->setCurrentIndex(index);
        ASSERT_TRUE(Tree()->StartLabelEdit(index));
        // While a label is edited, the editor is the index's widget, which is how the test gets
        // hold of it.
        auto* editor = qobject_cast<QLineEdit*>(Tree()->indexWidget(index));
        ASSERT_NE(editor, nullptr) << c.typed;
        editor->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits after its own key handling, the tree takes the
        // text after that.
        for (int i = 0; i < 3; ++i) {
            // Several rounds are needed, as one queued step posts the next. The second call
            // delivers the deferred deletion of the closed editor.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(calls.renames.size(), c.asked ? 1u : 0u) << c.typed;
        EXPECT_EQ(Find(strata::kTreePlan, planA)->text(), QString::fromUtf8(c.label)) << c.typed;
        EXPECT_EQ(planA->name, QString::fromUtf8(c.label)) << c.typed;
        EXPECT_EQ(TabText(planA), QString::fromUtf8(c.label)) << c.typed;
    }
    // A kind the model does not rename gets no editor.
    const QModelIndex root = Find(strata::kTreePlansRoot)->index();
    EXPECT_FALSE(Tree()->CanEditLabel(root));
    EXPECT_FALSE(Tree()->StartLabelEdit(root));
}

TEST_F(GeoModelPaneTree, DeletingAPlanAsksFirstAndRemovesItsTabBeforeTheLayer)
{
    OpenWithLayers();
    Script();
    CGeoModelTabView* tabs = window->GetPlanTabPane();
    const int tabCount = tabs->TabCount();
    const int layerCount = model->Get2DLayerCount();
    // No comes first, as Yes takes plan B away and leaves nothing to ask about.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        // Records are cleared in each pass, so that the list compared below holds this pass's
        // question only.
        ZrUiScript::ClearRecords();
        ZrUiScript::PushMessageAnswer(answer);
        QStandardItem* item = Find(strata::kTreePlan, planB);
        ASSERT_NE(item, nullptr);
        Tree()->RunMenuCommand(item->index(), CGeoModelTree::kCmdDelete);
        EXPECT_EQ(ZrUiScript::ShownMessages(),
                  QStringList{QStringLiteral("Do you want to delete Plan B and all its data?")});
        const bool yes = answer == QMessageBox::Yes;
        EXPECT_EQ(tabs->TabCount(), yes ? tabCount - 1 : tabCount);
        EXPECT_EQ(model->Get2DLayerCount(), yes ? layerCount - 1 : layerCount);
    }
    // Plan B was the second layer added and has the id 2.
    EXPECT_EQ(model->Get2DLayerByID(2), nullptr);
    EXPECT_EQ(Find(strata::kTreePlan, planA)->text(), QStringLiteral("Plan A"));
    EXPECT_EQ(tabs->FindLayerTab(planA), 0);
    // The scripted library was not asked: a layer goes with its view.
    EXPECT_TRUE(calls.deletes.empty());
}

// The tree belongs to the model it shows and not to the active window. Deletes have to find the
// window of that model, or its views would keep pointers to layers that are gone.
TEST_F(GeoModelPaneTree, DeletingFromTheTreeReachesTheModelsWindowWhileAnotherWindowIsActive)
{
    OpenWithLayers();
    Script();
    CGeoModelTabView* tabs = window->GetPlanTabPane();
    // Fetched while the tab exists, to be compared with the view reported below.
    CGeoModelView* viewB = tabs->FindLayerView(planB);
    ASSERT_NE(viewB, nullptr);
    frametest::FakeFrame* map = Add(ZrDocKind::Map, File(QStringLiteral("x.map")));
    Activate(map);
    ASSERT_EQ(Tree()->GetModel(), model);
    // The starting point of the test: the tree still shows the model, but no model window is
    // active.
    ASSERT_EQ(Tree()->ActiveModelWindow(), nullptr);

    // Strata data: the selections of the layer's view are cleared all the same.
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    Tree()->RunMenuCommand(Find(strata::kTreeOccurrences, planB)->index(), CGeoModelTree::kCmdDelete);
    ASSERT_EQ(calls.clears.size(), 1u);
    EXPECT_EQ(calls.clears[0], std::make_pair(viewB, 2));

    // A plan: its view goes with it, no tab is left drawing a freed layer.
    const int tabCount = tabs->TabCount();
    const int layerCount = model->Get2DLayerCount();
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    Tree()->RunMenuCommand(Find(strata::kTreePlan, planB)->index(), CGeoModelTree::kCmdDelete);
    EXPECT_EQ(model->Get2DLayerCount(), layerCount - 1);
    EXPECT_EQ(tabs->TabCount(), tabCount - 1);
    EXPECT_EQ(tabs->FindLayerTab(planA), 0);
}

TEST_F(GeoModelPaneTree, DeletingStrataDataClearsTheSelectionsItMayHaveHeld)
{
    OpenWithLayers();
    Script();
    CGeoModelView* viewB = window->GetPlanTabPane()->FindLayerView(planB);
    ASSERT_NE(viewB, nullptr);
    // The two folders hold features and occurrences alike, so both selections are cleared. An item
    // for one kind of point clears only that one.
    const struct {
        int kind;
        int cleared; // 0 both, 1 features, 2 occurrences
    } cases[] = {{strata::kTreeStrataData, 0},
                 {strata::kTreeStratumData, 0},
                 {strata::kTreeOccurrences, 2},
                 {strata::kTreeFeaturePoints, 1}};
    for (const auto& c : cases) {
        calls = {};
        ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        // All four items lie in the same branch and are still found in turn, because the scripted
        // delete leaves the tree as it is.
        QStandardItem* item = Find(c.kind, planB);
        ASSERT_NE(item, nullptr) << c.kind;
        Tree()->RunMenuCommand(item->index(), CGeoModelTree::kCmdDelete);
        EXPECT_EQ(calls.deletes, std::vector<int>{c.kind});
        ASSERT_EQ(calls.clears.size(), 1u) << c.kind;
        EXPECT_EQ(calls.clears[0], std::make_pair(viewB, c.cleared)) << c.kind;
    }
    // Answered No: nothing is deleted, nothing cleared.
    calls = {};
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    Tree()->RunMenuCommand(Find(strata::kTreeFeaturePoints, planB)->index(), CGeoModelTree::kCmdDelete);
    EXPECT_TRUE(calls.deletes.empty());
    EXPECT_TRUE(calls.clears.empty());
}

TEST_F(GeoModelPaneTree, SelectingPointItemsSelectsThemInTheirLayersViewWithoutChangingTheTab)
{
    OpenWithLayers();
    Script();
    CGeoModelTabView* tabs = window->GetPlanTabPane();
    // Plan A has to be in front, otherwise nothing would show that the tab stays.
    ASSERT_EQ(tabs->ActiveView(), tabs->FindLayerView(planA));
    CGeoModelView* viewB = tabs->FindLayerView(planB);
    // The casts give both constants the same type, which the braced list needs.
    for (const int kind : {int(strata::kTreeFeaturePoints), int(strata::kTreeOccurrences)}) {
        calls = {};
        // Changing the current index sends the same signal as a click on the row.
        Tree()->setCurrentIndex(Find(kind, planB)->index());
        ASSERT_EQ(calls.selections.size(), 1u) << kind;
        EXPECT_EQ(calls.selections[0], std::make_pair(viewB, kind));
        EXPECT_EQ(calls.selectedStrata, std::vector<QString>{QStringLiteral("Sand")});
        EXPECT_EQ(tabs->ActiveView(), tabs->FindLayerView(planA)) << kind;
    }
    // Selecting a layer selects its tab.
    Tree()->setCurrentIndex(Find(strata::kTreePlan, planB)->index());
    EXPECT_EQ(tabs->ActiveView(), viewB);
    EXPECT_EQ(model->Get2DPlanActive(), planB->id);
}

TEST_F(GeoModelPaneTree, ARefillOfALayersBranchIsNoSelectionOfTheUsers)
{
    OpenWithLayers();
    Script();
    CGeoModelTabView* tabs = window->GetPlanTabPane();
    // The strata-data folder of plan B is current (a click on it acts on
    // no view).
    Tree()->setCurrentIndex(Find(strata::kTreeStrataData, planB)->index());
    ASSERT_EQ(tabs->ActiveView(), tabs->FindLayerView(planA));
    // An edit in a view refills the branch: the current item moves off the
    // removed rows onto plan B's own item, which is no click on it.
    calls = {};
    // Rebuilds the branch of plan B alone. The current item lies in it, so its row is removed and
    // the view has to choose another.
    model->Set2DLayerTreeCtrl(planB);
    QCoreApplication::processEvents();
    // Confirms that the current item really moved. Without that the next two checks would prove
    // nothing, because plan B's item is the one that would bring up its tab.
    ASSERT_EQ(Tree()->currentIndex().data(strata::kTreeKindRole).toInt(), int(strata::kTreePlan));
    EXPECT_EQ(tabs->ActiveView(), tabs->FindLayerView(planA));
    EXPECT_TRUE(calls.selections.empty());
    // The user's own clicks still act.
    Tree()->setCurrentIndex(Find(strata::kTreePlan, planA)->index());
    Tree()->setCurrentIndex(Find(strata::kTreePlan, planB)->index());
    EXPECT_EQ(tabs->ActiveView(), tabs->FindLayerView(planB));
}

TEST_F(GeoModelPaneTree, ModifyRunsThePointDialogWithTheLayersViewLiveAndRefreshesTheLayer)
{
    OpenWithLayers();
    Script();
    CGeoModelTabView* tabs = window->GetPlanTabPane();
    CGeoModelView* viewB = tabs->FindLayerView(planB);
    for (const int result : {1, 0}) {
        calls = {};
        modifyResult = result;
        // Puts plan A in front again, so that each pass shows plan B's tab coming forward.
        tabs->SelectLayerTab(planA);
        Tree()->RunMenuCommand(Find(strata::kTreeFeaturePoints, planB)->index(), CGeoModelTree::kCmdModify);
        EXPECT_EQ(calls.dialogs, std::vector<QString>{QStringLiteral("features Plan B Sand live")})
            << result;
        // The refresh lasts only as long as the dialog, whatever the dialog returned.
        EXPECT_FALSE(strata::IsViewRefreshEnabled());
        // The layer's tab comes forward; its points are selected before the
        // dialog and again after a change.
        EXPECT_EQ(tabs->ActiveView(), viewB);
        // A result of 1 gives two selections, one before the dialog and one after the change; 0
        // gives only the first.
        EXPECT_EQ(calls.selections.size(), result == 1 ? 2u : 1u);
        EXPECT_NE(Find(strata::kTreeFeaturePoints, planB), nullptr);
    }
    calls = {};
    Tree()->RunMenuCommand(Find(strata::kTreeOccurrences, planB)->index(), CGeoModelTree::kCmdModify);
    EXPECT_EQ(calls.dialogs, std::vector<QString>{QStringLiteral("occurrences Plan B Sand")});
    calls = {};
    Tree()->RunMenuCommand(Find(strata::kTreeSection, section)->index(), CGeoModelTree::kCmdProperties);
    EXPECT_EQ(calls.dialogs, std::vector<QString>{QStringLiteral("properties Section 1")});
}

TEST_F(GeoModelPaneTree, ThePointDialogsRefreshEndsEvenWhenTheViewWentMeanwhile)
{
    OpenWithLayers();
    Script();
    CGeoModelTabView* tabs = window->GetPlanTabPane();
    // Starts from the scripted actions and replaces just one of them.
    GeoModelTreeActions a = CGeoModelTree::Actions();
    bool liveInDialog = false;
    a.modifyFeatures = [&](ZrGeoModelBase&, C2DGMLayer& layer, const QString&, QWidget*) {
        // Noted inside the dialog, while the refresh should be on and aimed at this layer's view.
        liveInDialog = strata::IsViewRefreshEnabled() && GeoModelRefreshView() == tabs->FindLayerView(&layer);
        // Takes the view away while the command that opened the dialog is still running. The
        // command must not use its old view pointer after the dialog returns.
        tabs->RemoveLayerTab(&layer);
        return 0;
    };
    CGeoModelTree::SetActions(a);
    Tree()->RunMenuCommand(Find(strata::kTreeFeaturePoints, planB)->index(), CGeoModelTree::kCmdModify);
    EXPECT_TRUE(liveInDialog);
    EXPECT_EQ(tabs->FindLayerView(planB), nullptr);
    EXPECT_FALSE(strata::IsViewRefreshEnabled());
    // A null target as well as the switched off refresh: a view pointer left here would outlive
    // its view.
    EXPECT_EQ(GeoModelRefreshView(), nullptr);
}

TEST_F(GeoModelPaneTree, TheContextMenuOffersWhatEachKindAllows)
{
    OpenWithLayers();
    const int R = CGeoModelTree::kCmdRename, D = CGeoModelTree::kCmdDelete, M = CGeoModelTree::kCmdModify,
              P = CGeoModelTree::kCmdProperties;
    // The ids are compared in order, so each list is also the order of the menu entries. The kinds
    // are written as plain numbers, and the last one is unknown and gets no menu.
    const struct {
        int kind;
        std::vector<int> ids;
    } cases[] = {
        {1000, {R, P}},       {1100, {R, D}},       {1200, {}},          {1210, {R, D}},  {1400, {D}},
        {1410, {D}},          {1411, {D, M}},       {1412, {D, M}},      {1413, {D, M}},  {1600, {R, D}},
        {2000, {}},           {2100, {R, D, P}},    {3100, {R, D, P}},   {4000, {}},      {4100, {R, D}},
        {4110, {}},           {4200, {R, D}},       {5100, {R, D}},      {6100, {R, D}},  {9999, {}},
    };
    auto* holder = new QStandardItem(QStringLiteral("holder"));
    Items()->appendRow(holder);
    for (const auto& c : cases) {
        auto* item = new QStandardItem(QStringLiteral("item"));
        // Set before the row is appended, so the tree never sees the item without its kind.
        item->setData(c.kind, strata::kTreeKindRole);
        holder->appendRow(item);
        std::vector<int> ids;
        // Only the command ids are compared; the second half of each entry is left out.
        for (const auto& entry : Tree()->ContextMenuFor(item->index()))
            ids.push_back(entry.first);
        EXPECT_EQ(ids, c.ids) << c.kind;
    }
    // Without item data there is no menu.
    EXPECT_TRUE(Tree()->ContextMenuFor(holder->index()).empty());
}

TEST_F(GeoModelPaneTree, ExpansionComesFromTheModelAndTheUsersIsStored)
{
    OpenWithLayers();
    Script();
    auto* shut = new QStandardItem(QStringLiteral("shut"));
    shut->setData(int(strata::kTreeStratumData), strata::kTreeKindRole);
    // The tree reads this state when the row is inserted, so it has to be in place before the item
    // is appended. The child gives the row something to open.
    shut->setData(false, strata::kTreeExpandedRole);
    shut->appendRow(new QStandardItem(QStringLiteral("child")));
    auto* open = new QStandardItem(QStringLiteral("open"));
    open->setData(int(strata::kTreeStratumData), strata::kTreeKindRole);
    open->setData(true, strata::kTreeExpandedRole);
    open->appendRow(new QStandardItem(QStringLiteral("child")));
    Items()->appendRow(shut);
    Items()->appendRow(open);
    EXPECT_FALSE(Tree()->isExpanded(shut->index()));
    EXPECT_TRUE(Tree()->isExpanded(open->index()));
    // Restoring is not the user's doing.
    EXPECT_TRUE(calls.expansions.empty());

    // Called after the rows are in the tree, these count as the user's doing and are reported once
    // each with the new state.
    Tree()->expand(shut->index());
    Tree()->collapse(open->index());
    EXPECT_EQ(calls.expansions, (std::vector<std::pair<int, bool>>{{strata::kTreeStratumData, true},
                                                                    {strata::kTreeStratumData, false}}));
    // A rebuild of the tree shows the model's state again.
    calls = {};
    // Rows are removed and inserted again, and the tree expands them from the model's data. None
    // of that may be reported back as an expansion by the user.
    model->RefreshTreeCtrl();
    EXPECT_TRUE(Tree()->isExpanded(Find(strata::kTreePlansRoot)->index()));
    EXPECT_TRUE(calls.expansions.empty());
}

TEST_F(GeoModelPaneTree, TheActivePlanAndSectionItemsAreHighlighted)
{
    OpenWithLayers();
    // The highlight follows the document's active items and not the tree's current row, so a plan
    // and a section can be marked at the same time.
    doc->SetActivePlanItem(planA->treeItem);
    doc->SetActiveSectionItem(section->treeItem);
    Manager()->resize(300, 500);
    QCoreApplication::processEvents();
    // The viewport is grabbed and not the whole tree, because visualRect counts in viewport
    // coordinates.
    const QImage shot = Tree()->viewport()->grab().toImage();
    const auto colourAt = [&](const C2DGMLayer* layer) {
        // Sampled three pixels from the right end of the row, where the background shows rather
        // than the label.
        const QRect r = Tree()->visualRect(layer->treeItem->index());
        return shot.pixelColor(r.right() - 3, r.center().y());
    };
    EXPECT_EQ(colourAt(planA), QColor(51, 153, 255));
    EXPECT_EQ(colourAt(section), QColor(51, 153, 255));
    EXPECT_NE(colourAt(planB), QColor(51, 153, 255));
}

// With the model's own tree operations: each of them refills the branch it
// touched, deleting the item the tree handed over.
TEST_F(GeoModelPaneTree, TheModelsOwnOperationsStoreChecksAndDeletesWhileTheTreeStands)
{
    OpenWithLayers();
    // Roots and layers offer no box at all.
    for (const int kind : {int(strata::kTreePlansRoot), int(strata::kTreeSectionsRoot), int(strata::kTreePlan)})
        EXPECT_TRUE(Tree()->CheckBoxRect(Find(kind, kind == strata::kTreePlan ? planA : nullptr)->index()).isEmpty())
            << kind;

    CGeoModelTabView* tabs = window->GetPlanTabPane();
    tabs->SelectLayerTab(planB);
    CGeoModelView* viewB = tabs->FindLayerView(planB);
    QCoreApplication::processEvents();
    viewB->SelectStrataFeatures(QStringLiteral("Sand"));
    // The selection has to hold something here, or finding it empty after the points are hidden
    // would mean nothing.
    ASSERT_FALSE(viewB->FeatureSelection().empty());

    // Hiding the feature points: stored, the box follows the model, and the
    // hidden points leave the selection; the current tab stays, though the
    // model refilled the branch under the tree's current item.
    tabs->SelectLayerTab(planA);
    QCoreApplication::processEvents();
    QStandardItem* features = Find(strata::kTreeFeaturePoints, planB);
    ASSERT_NE(features, nullptr);
    ASSERT_EQ(features->checkState(), Qt::Checked);
    // The click refills the branch and deletes the item, so features must not be used from here
    // on.
    ClickCheckBox(features);
    EXPECT_TRUE(planB->strataData.at(QStringLiteral("Sand")).hideFeatures);
    EXPECT_EQ(Find(strata::kTreeFeaturePoints, planB)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(viewB->FeatureSelection().empty());
    EXPECT_EQ(tabs->ActiveView(), tabs->FindLayerView(planA));
    EXPECT_TRUE(tabs->ActiveView()->RebuildPending());
    // A second click brings the points back, this time on the item the refill created.
    ClickCheckBox(Find(strata::kTreeFeaturePoints, planB));
    EXPECT_FALSE(planB->strataData.at(QStringLiteral("Sand")).hideFeatures);

    // Selecting the item selects the points in the layer's view.
    tabs->SelectLayerTab(planA);
    Tree()->setCurrentIndex(Find(strata::kTreeFeaturePoints, planB)->index());
    // Both ends of the single feature line in "Sand".
    EXPECT_EQ(viewB->FeatureSelection().size(), 2u);
    EXPECT_EQ(tabs->ActiveView(), tabs->FindLayerView(planA));

    // Deleting them: gone from the layer and from the view's selection; the
    // occurrences stay.
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    Tree()->RunMenuCommand(Find(strata::kTreeFeaturePoints, planB)->index(), CGeoModelTree::kCmdDelete);
    const auto sand = planB->strataData.find(QStringLiteral("Sand"));
    ASSERT_NE(sand, planB->strataData.end());
    // The stratum's entry itself stays, with its one occurrence, and only the lines are gone.
    EXPECT_TRUE(sand->second.featureLines.empty());
    EXPECT_EQ(sand->second.occurrences.size(), 1u);
    EXPECT_TRUE(viewB->FeatureSelection().empty());
    EXPECT_TRUE(doc->IsModified());

    // A plan renamed through its label with the model's rename.
    const QModelIndex index = Find(strata::kTreePlan, planB)->index();
    ASSERT_TRUE(Tree()->StartLabelEdit(index));
    auto* editor = qobject_cast<QLineEdit*>(Tree()->indexWidget(index));
    ASSERT_NE(editor, nullptr);
    // This name is taken by the first plan, so the model refuses it and plan B keeps its own.
    editor->setText(QStringLiteral("Plan A"));
    QTest::keyClick(editor, Qt::Key_Return);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
    EXPECT_EQ(planB->name, QStringLiteral("Plan B"));
    // RenameItem is called without an editor and trims the text as well, so " Deep " is stored as
    // "Deep" and reaches the item and the tab.
    EXPECT_TRUE(Tree()->RenameItem(Find(strata::kTreePlan, planB)->index(), QStringLiteral(" Deep ")));
    EXPECT_EQ(planB->name, QStringLiteral("Deep"));
    EXPECT_EQ(Find(strata::kTreePlan, planB)->text(), QStringLiteral("Deep"));
    EXPECT_EQ(TabText(planB), QStringLiteral("Deep"));
}

TEST_F(GeoModelPaneTree, DeletingADrawingObjectRemovesItFromItsLayerAndItsItem)
{
    OpenWithLayers();
    strata::GMDrawObject photo;
    photo.group = strata::kObjectPicture;
    photo.name = QStringLiteral("air photo");
    planA->objects.push_back(photo);
    // The object was put into the layer directly, so the branch is refilled to give it an item.
    model->Set2DLayerTreeCtrl(planA);
    QStandardItem* item = Find(strata::kTreePicture, planA);
    ASSERT_NE(item, nullptr);
    // The offered entries, then No keeps it and Yes deletes it.
    std::vector<int> ids;
    for (const auto& entry : Tree()->ContextMenuFor(item->index()))
        ids.push_back(entry.first);
    EXPECT_EQ(ids, (std::vector<int>{CGeoModelTree::kCmdRename, CGeoModelTree::kCmdDelete}));
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    Tree()->RunMenuCommand(item->index(), CGeoModelTree::kCmdDelete);
    EXPECT_EQ(planA->objects.size(), 1u);
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // Searched again, so that the command does not depend on the item surviving the first
    // question.
    Tree()->RunMenuCommand(Find(strata::kTreePicture, planA)->index(), CGeoModelTree::kCmdDelete);
    EXPECT_TRUE(planA->objects.empty());
    EXPECT_EQ(Find(strata::kTreePicture, planA), nullptr);
    // The pictures folder stays even with nothing in it.
    EXPECT_NE(Find(strata::kTreePictures, planA), nullptr);
}

TEST_F(GeoModelPaneTree, TheWholePaneDrawsInEnglishAndChinese)
{
    for (const int language : {1, 0}) {
        // Set before the window is opened, so that the tree is filled with texts of this language
        // from the start.
        SetLanguage(language);
        // Each language opens a document of its own, and the pane moves on to the second while the
        // first stays open.
        OpenWithLayers(language == 1 ? QStringLiteral("en.zrGModel") : QStringLiteral("zh.zrGModel"));
        model->SetStratigraphy({{language ? QStringLiteral("Quaternary") : QString::fromUtf8("第四系"), true},
                                {language ? QStringLiteral("Basement") : QString::fromUtf8("基底"), false}},
                               {PaneTreeStratum(language ? "Quaternary" : "第四系", language ? "Sand" : "砂岩", true,
                                                0x40C0F0),
                                PaneTreeStratum(language ? "Quaternary" : "第四系", language ? "Clay" : "黏土", true,
                                                0x3070B0),
                                PaneTreeStratum(language ? "Basement" : "基底", language ? "Granite" : "花岗岩", false,
                                                0x909090)});
        doc->SetActivePlanItem(planA->treeItem);
        // The strata were set on the model without the series dialog, so the pane has to be told
        // to draw and measure the legend again.
        Manager()->RelayoutLegend();
        Manager()->resize(300, 520);
        QCoreApplication::processEvents();
        const QImage shot = Manager()->grab().toImage();
        EXPECT_EQ(Manager()->Legend()->Groups().size(), 2u);
        EXPECT_GT(Manager()->LegendRowHeight(), 0);
        if (const QByteArray dir = qgetenv("ZR_SCREENSHOT_DIR"); !dir.isEmpty())
            shot.save(QDir(QString::fromLocal8Bit(dir))
                          .filePath(language ? QStringLiteral("geomodel_pane_en.png")
                                             : QStringLiteral("geomodel_pane_zh.png")));
    }
    // The language is global, and the tests that follow expect English.
    SetLanguage(1);
}

} // namespace geomodel_pane_tree_tests

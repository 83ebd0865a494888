// "3D Drillhole Assay Data" driven without exec(): the column guesses, the
// element table (add, modify, delete, colours), OK's checks, and edit mode
// rebuilding its layer and remembering its inputs.
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleAssay.h"

#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrColorButton.h"
#include "scene3d/drillholes/C3DDrillHoleAssay.h"
#include "tests/scene3d/drillholes/dialogs/DrillLithologyTestSupport.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace dh = zr::scene3d::drillholes;
using intervaldlg_test::IntervalTable;

// Assay tables keep their grades as text here as often as not; the
// dialog only lists the columns.
const QStringList kAssayColumns{"SampleNumber", "Start", "Cutoff", "Cu_pct", "Au_ppm", "Zn_pct"};

// Colours are packed with red in the low byte, then green, then blue: 0x0000FF is red and 0x00FFFF
// is yellow. The index is the zero-based position in kAssayColumns, so Cu_pct goes with 3.
dh::DHAssayElement Element(const char* name, int index, std::uint32_t colour)
{
    dh::DHAssayElement e;
    e.ElementName = QString::fromLatin1(name);
    e.ElementIndex = index;
    e.clrElement = colour;
    return e;
}

// The block lives outside the dialog, so a test can fill it before opening and see afterwards
// exactly what OK did or did not write to it.
class AssayColumnsTest : public intervaldlg_test::IntervalDialogTest {
protected:
    void SetUp() override
    {
        IntervalDialogTest::SetUp();
        assay = IntervalTable(dir.File("Assay.zdb"), kAssayColumns,
                              {{"DH1", 0, 10, {"0.5", "1.2", "3"}}, {"DH1", 10, 20, {"1.5", "0.1", "2"}},
                               {"DH2", 5, 15, {"0.2", "0.3", "1"}}});
    }
    // The block and the databases are handed over before OnInitDialog, which fills the controls
    // from them. The dialog works on the fixture's own block and table, so it must not outlive the
    // fixture.
    std::unique_ptr<CDlg3DDrillHoleAssay> Open()
    {
        auto d = std::make_unique<CDlg3DDrillHoleAssay>();
        d->SetBlock(&block);
        d->SetOpenDatabases({assay.get()});
        d->OnInitDialog();
        return d;
    }
    // Index 0 is the one open database. The handler is called by hand, as it is what guesses the
    // columns and fills the lists.
    static void Choose(CDlg3DDrillHoleAssay& d)
    {
        d.m_database->setCurrentIndex(0);
        d.OnAssayDatabaseChanged();
    }
    // Follows the user's steps in order: column, colour, then "Add/Modify". The column decides the
    // outcome, since a second call with the same column recolours the element already listed.
    static void Add(CDlg3DDrillHoleAssay& d, int column, std::uint32_t colour)
    {
        d.m_elementColumn->setCurrentIndex(column);
        d.SetCurrentColor(colour);
        d.OnAddElement();
    }
    // Joins the number and name cells of each row, as in "1:Cu_pct", so one comparison covers the
    // numbering, the names and their order. Both cells must exist, because item() returns null for
    // an unfilled one.
    static QStringList Names(const QTableWidget& table)
    {
        QStringList names;
        for (int r = 0; r < table.rowCount(); ++r)
            names.push_back(table.item(r, 0)->text() + ':' + table.item(r, 1)->text());
        return names;
    }

    // A successful OK leaves a plain pointer to this table in block.database, good only while this
    // member holds the table.
    std::unique_ptr<ZrDataBase> assay;
    dh::DHGeoAssayParam block;
};

// The hole and depth columns are guessed from names like these. All six columns are offered as
// elements, but which one is a grade is left to the user.
TEST_F(AssayColumnsTest, ChoosingTheDatabaseGuessesHoleAndDepthsButNoElement)
{
    auto d = Open();
    EXPECT_EQ(d->m_logarithm->currentText(), QStringLiteral("Don't Take Logarithm"));
    EXPECT_EQ(d->m_minSize->text(), QStringLiteral("2"));
    EXPECT_EQ(d->m_maxSize->text(), QStringLiteral("7"));
    Choose(*d);
    EXPECT_EQ(d->m_holeId->currentText(), QStringLiteral("SampleNumber"));
    EXPECT_EQ(d->m_from->currentText(), QStringLiteral("Start"));
    EXPECT_EQ(d->m_to->currentText(), QStringLiteral("Cutoff"));
    EXPECT_EQ(d->m_elementColumn->count(), kAssayColumns.size());
    // An index of -1 means nothing is selected, so "Add/Modify" cannot take a column the user
    // never picked.
    EXPECT_EQ(d->m_elementColumn->currentIndex(), -1);
}

TEST_F(AssayColumnsTest, AddModifyAndDeleteKeepTheTableAndItsColours)
{
    auto d = Open();
    Choose(*d);
    Add(*d, 3, 0x0000FF);
    Add(*d, 4, 0x00FFFF);
    EXPECT_EQ(d->m_elementId->text(), QStringLiteral("2"));
    Add(*d, 5, 0x808080);
    EXPECT_EQ(Names(*d->m_table), (QStringList{"1:Cu_pct", "2:Au_ppm", "3:Zn_pct"}));
    // m_current counts from 0 while the ID box and the table's first column count from 1: the
    // third element is 2 here and "3:" in its row.
    EXPECT_EQ(d->m_current, 2);
    // The colour cell shows the element's colour, every other cell white.
    EXPECT_EQ(d->m_table->item(1, 2)->background().color(), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(d->m_table->item(1, 1)->background().color(), QColor(Qt::white));

    // A channel already listed changes that element instead of adding one.
    Add(*d, 4, 0x00FF00);
    // The size is asserted because the next line indexes the list. Au_ppm keeps its place as the
    // second element and becomes current, so m_current goes from 2 back to 1.
    ASSERT_EQ(d->m_elements.size(), 3u);
    EXPECT_EQ(d->m_elements[1].clrElement, 0x00FF00u);
    EXPECT_EQ(d->m_current, 1);
    EXPECT_EQ(d->m_table->item(1, 2)->background().color(), QColor(0x00, 0xFF, 0x00));

    // A click shows the row; a picked colour waits for "Add/Modify".
    d->ClickRow(0);
    EXPECT_EQ(d->m_elementId->text(), QStringLiteral("1"));
    EXPECT_EQ(d->m_elementColumn->currentText(), QStringLiteral("Cu_pct"));
    EXPECT_EQ(d->CurrentColor(), 0x0000FFu);
    EXPECT_EQ(d->m_colorButton->ShownColor(), 0x0000FFu);
    // The answer is queued before the button's handler runs, since the handler asks for a colour
    // at once. Red 0x11 lands in the low byte, giving 0x332211, while the listed element keeps
    // 0x0000FF until OnAddElement stores the new colour.
    zr::ZrUiScript::PushColorAnswer(QColor(0x11, 0x22, 0x33));
    d->OnElementColor();
    EXPECT_EQ(d->CurrentColor(), 0x332211u);
    EXPECT_EQ(d->m_elements[0].clrElement, 0x0000FFu);

    // Deleting the first of three makes the last current.
    d->OnDeleteElement();
    // The rows are renumbered after a delete, so Au_ppm moves from 2 to 1. The current index jumps
    // to 1, the last of the two left, and does not stay at the deleted position 0.
    EXPECT_EQ(Names(*d->m_table), (QStringList{"1:Au_ppm", "2:Zn_pct"}));
    EXPECT_EQ(d->m_current, 1);
    // Deleting a later one moves one up; the last one leaves none.
    d->OnDeleteElement();
    EXPECT_EQ(d->m_current, 0);
    d->OnDeleteElement();
    EXPECT_EQ(d->m_current, -1);
    EXPECT_EQ(d->m_table->rowCount(), 0);
    // With nothing current (-1) a further delete has no element to remove and must leave the empty
    // list alone.
    d->OnDeleteElement();
    EXPECT_TRUE(d->m_elements.empty());

    // No element column chosen: "Add/Modify" says so.
    d->m_elementColumn->setCurrentIndex(-1);
    d->OnAddElement();
    EXPECT_TRUE(d->m_elements.empty());
    // The count covers the whole test, so a single message also shows that the delete on the empty
    // list stayed silent.
    EXPECT_EQ(Messages().size(), 1);
}

// Follows OK through its checks in order: the list must hold an element, then the database is
// taken, then each element must name a column of it. The block's elements are written only when
// all checks pass.
TEST_F(AssayColumnsTest, OkRefusesNoElementsAndElementsThatAreNoColumn)
{
    auto d = Open();
    Choose(*d);
    // The guesses have already filled the hole and depth columns, so the empty list is what stops
    // OK here.
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Messages().size(), 1);
    // The database is taken only after the element list is found not empty.
    EXPECT_EQ(block.database, nullptr);

    // The columns run from 0 to 5, so index 6 is one past the end. The column list cannot offer
    // such an element, so the list is set directly and the table has to be refilled by hand.
    d->m_elements = {Element("Cu_pct", 3, 1), Element("Lost", 6, 2)};
    d->FillElementTable();
    // The table shows a missing column by the name it was added with.
    EXPECT_EQ(d->m_table->item(1, 1)->text(), QStringLiteral("Lost"));
    // The message of the first refusal is still on record and would spoil the exact comparison
    // below.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Messages(), QStringList{"Assay element Lost does not exist!"});
    EXPECT_EQ(block.database, assay.get()); // taken before the element check
    // A refused OK can leave the block with its database set and its elements untouched, so a
    // caller has to go by the return value, not by the block.
    EXPECT_TRUE(block.Elements.empty());

    // A minimum larger than the maximum is accepted; the block takes it all.
    d->m_elements.pop_back();
    d->m_minSize->setText(QStringLiteral("9"));
    d->m_maxSize->setText(QStringLiteral("3.5"));
    // Entry 0 is the one that takes the logarithm and is stored as AssayIsLog 1, so the list index
    // is not the stored value.
    d->m_logarithm->setCurrentIndex(0);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(block.AssayDB, dir.File("Assay.zdb"));
    // The guessed columns are stored as zero-based positions: SampleNumber 0, Start 1, Cutoff 2.
    EXPECT_EQ(block.AssayID, 0);
    EXPECT_EQ(block.AssayFrom, 1);
    EXPECT_EQ(block.AssayTo, 2);
    EXPECT_DOUBLE_EQ(block.AssayMinDiameter, 9);
    EXPECT_DOUBLE_EQ(block.AssayMaxDiameter, 3.5);
    EXPECT_EQ(block.AssayIsLog, 1);
    EXPECT_EQ(block.Elements, (std::vector<dh::DHAssayElement>{Element("Cu_pct", 3, 1)}));

    struct Case {
        const char* min;
        const char* max;
    };
    // Each case spoils one size and keeps the other valid: zero, negative, empty and not a number
    // are all refused. The records are cleared on each pass, so the count of 1 belongs to that
    // case alone.
    for (const Case& c : {Case{"0", "7"}, Case{"2", "-1"}, Case{"", "7"}, Case{"2", "x"}}) {
        zr::ZrUiScript::ClearRecords();
        d->m_minSize->setText(QString::fromLatin1(c.min));
        d->m_maxSize->setText(QString::fromLatin1(c.max));
        EXPECT_FALSE(d->OnOK()) << c.min << ' ' << c.max;
        EXPECT_EQ(Messages().size(), 1);
    }
}

TEST_F(AssayColumnsTest, TheBlocksElementsAndColumnsComeBack)
{
    // Only the path is given, with no database pointer, and its case differs from the file's
    // "Assay.zdb". The dialog still has to find the open table by it.
    block.AssayDB = dir.File("assay.ZDB");
    block.AssayID = 0;
    block.AssayFrom = 1;
    block.AssayTo = 2;
    block.AssayIsLog = 1;
    block.AssayMinDiameter = 1.5;
    block.Elements = {Element("Cu_pct", 3, 0x0000FF), Element("Zn_pct", 5, 0xFF0000)};
    auto d = Open();
    EXPECT_EQ(d->ChosenDatabase(), assay.get());
    EXPECT_EQ(d->m_logarithm->currentText(), QStringLiteral("YES"));
    EXPECT_EQ(d->m_minSize->text(), QStringLiteral("1.5"));
    EXPECT_EQ(Names(*d->m_table), (QStringList{"1:Cu_pct", "2:Zn_pct"}));
    // The first restored element becomes current and the table's selected row follows it.
    EXPECT_EQ(d->m_current, 0);
    EXPECT_EQ(d->m_table->currentRow(), 0);
    // Nothing reaches the block before OK.
    Add(*d, 4, 0x00FF00);
    // Adding changes the dialog's own list, now three long, while the block keeps its two
    // elements.
    EXPECT_EQ(block.Elements.size(), 2u);
}

// Edit mode works on a layer of the scene instead of a block. The fixture reuses the table and
// helpers of its base; the base's tests are not run again, as TEST_F registers them for the base
// only.
class AssayEditTest : public AssayColumnsTest {
protected:
    // The file does not exist until an OK succeeds, so its mere presence tells whether settings
    // were written.
    QString Ini() const { return dir.File(QStringLiteral("Survey.zr3d.ini")); }

    // Builds the intervals before handing the layer over, so an edit starts from a finished layer.
    // The scene then owns it, and the returned pointer is good only while the scene keeps it.
    dh::C3DDrillHoleAssay* AddLayer()
    {
        auto layer = std::make_unique<dh::C3DDrillHoleAssay>();
        layer->SetName(QStringLiteral("Assay"));
        layer->Traces = {intervaldlg_test::VerticalTrace("DH1", 0, 0, 40), intervaldlg_test::VerticalTrace("DH2", 50, 0, 40)};
        layer->AssayDB = dir.File("Assay.zdb");
        layer->AssayID = 0;
        layer->AssayFrom = 1;
        layer->AssayTo = 2;
        layer->Elements = {Element("Cu_pct", 3, 0x0000FF)};
        EXPECT_TRUE(layer->CreateIntervals(assay.get())) << layer->LastError().toStdString();
        // Taken before the move below, which leaves the unique_ptr null.
        auto* raw = layer.get();
        scene.AddLayer(std::move(layer));
        return raw;
    }
    std::unique_ptr<CDlg3DDrillHoleAssay> Edit(dh::C3DDrillHoleAssay* layer)
    {
        auto d = std::make_unique<CDlg3DDrillHoleAssay>();
        d->SetScene(&scene);
        d->SetLayer(layer);
        d->SetOpenDatabases({assay.get()});
        d->SetSettingsFile(Ini(), dir.Path());
        d->OnInitDialog();
        return d;
    }
};

TEST_F(AssayEditTest, OkRebuildsTheLayerWithTheNewElementsAndWritesItsSection)
{
    dh::C3DDrillHoleAssay* layer = AddLayer();
    ASSERT_EQ(layer->Intervals.size(), 3u);
    // A rebuild raises this counter, so comparing it later tells a rebuilt layer from an untouched
    // one.
    const std::uint64_t generation = layer->GeometryGeneration();
    auto d = Edit(layer);
    EXPECT_EQ(Names(*d->m_table), QStringList{"1:Cu_pct"});
    Add(*d, 4, 0x00FFFF);
    {
        // A second dialog opens on the same layer while the first still holds an element not yet
        // confirmed. The layer keeping one element shows that neither the waiting nor the
        // cancelled addition reached it.
        auto cancelled = Edit(layer);
        Add(*cancelled, 5, 0x808080);
        cancelled->reject();
    }
    EXPECT_EQ(layer->Elements.size(), 1u);
    EXPECT_FALSE(QFile::exists(Ini()));

    ASSERT_TRUE(d->OnOK()) << Messages().join('|').toStdString();
    // The rebuild happens inside the same object, so pointers to the layer held elsewhere stay
    // good.
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Assay")), layer);
    EXPECT_EQ(layer->Elements, (std::vector<dh::DHAssayElement>{Element("Cu_pct", 3, 0x0000FF),
                                                                Element("Au_ppm", 4, 0x00FFFF)}));
    EXPECT_GT(layer->GeometryGeneration(), generation);
    ASSERT_EQ(layer->Intervals.size(), 3u);
    // Each interval carries one radius per element. A second element therefore adds a radius to
    // each of the three intervals and no new intervals.
    EXPECT_EQ(layer->Intervals[0].Radii.size(), 2u);

    zr::ZrIniFile ini;
    ASSERT_TRUE(ini.Load(Ini()));
    // The database is remembered by file name alone, without its folder.
    EXPECT_EQ(ini.GetString(QStringLiteral("DHGeoAssay"), QStringLiteral("AssayDB")), QStringLiteral("Assay.zdb"));
    EXPECT_EQ(ini.GetString(QStringLiteral("DHGeoAssay"), QStringLiteral("ElementCount")), QStringLiteral("2"));
}

} // namespace

namespace {

TEST_F(AssayEditTest, ALayerThatCannotBeRebuiltStaysAsItWas)
{
    dh::C3DDrillHoleAssay* layer = AddLayer();
    const std::uint64_t generation = layer->GeometryGeneration();
    auto d = Edit(layer);
    // Every column but the first goes while the dialog is open (the table
    // is edited elsewhere): the elements still name a column, the depths
    // do not, and the rebuild fails.
    d->m_elements = {Element("SampleNumber", 0, 0x0000FF)};
    // Deleting channel 1 moves the later ones down, so repeating it leaves only SampleNumber at 0.
    // The element check still passes, but the depth columns 1 and 2 are gone and the failure comes
    // from the rebuild itself.
    while (assay->GetChannelCount() > 1)
        assay->DeleteChannel(1);
    EXPECT_FALSE(d->OnOK());
    ASSERT_EQ(Messages().size(), 1);
    // The same counter and the same three intervals show the old geometry was kept. The settings
    // are written only after a successful rebuild, so no file appears either.
    EXPECT_EQ(layer->GeometryGeneration(), generation);
    EXPECT_EQ(layer->Intervals.size(), 3u);
    EXPECT_FALSE(QFile::exists(Ini()));
}

} // namespace

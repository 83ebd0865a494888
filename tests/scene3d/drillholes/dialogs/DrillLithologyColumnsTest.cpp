// "3D Drillhole Lithology" driven without exec(): the column guesses, the
// database chosen by its file name, the patterns' code channel, and edit
// mode rebuilding its layer and remembering its inputs.
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLithology.h"

#include "platform/ini/ZrIni.h"
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/drillholes/dialogs/CDlg3DDHLithyGeoParam.h"
#include "scene3d/drillholes/dialogs/DrillIntervalCommands.h"
#include "tests/scene3d/drillholes/dialogs/DrillLithologyTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace dh = zr::scene3d::drillholes;
using intervaldlg_test::IntervalTable;
using intervaldlg_test::ModalScript;

// The names fit the four roles in order, so the guess gives hole 0, from 1, to 2 and code 3. The
// tests below use these numbers directly.
const QStringList kLithColumns{"HoleID", "From_m", "To_m", "LithCode"};

// A file that cannot be opened gives an empty text, so a search for a line in it simply fails.
QByteArray FileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DrillIntervalGuessTest, EachColumnTakesTheFirstFreeRoleItsNameFits)
{
    struct Case {
        QStringList names;
        bool withCode;
        int id, from, to, code;
    };
    // The cases ignore letter case and column order. "Cutoff" is taken as the bottom because it
    // contains "to". In the fourth case "hole" alone is not enough for the hole role, and "code"
    // is passed over because withCode is false.
    const Case cases[] = {
        {{"HoleID", "From_m", "To_m", "LithCode"}, true, 0, 1, 2, 3},
        {{"LithCode", "To_m", "From_m", "HoleID"}, true, 3, 2, 1, 0},
        // "Start" is a top when no earlier column took that role, and a
        // later "from" finds the role taken.
        {{"HOLE_NUMBER", "Start", "Cutoff", "from"}, false, 0, 1, 2, -1},
        {{"hole", "FROM", "TO", "code"}, false, -1, 1, 2, -1},
        // A name fitting two roles takes the first: "id" before "to".
        {{"Station_ID", "depth_from", "depth_to"}, true, 0, 1, 2, -1},
        {{}, true, -1, -1, -1, -1},
    };
    // The cases carry no label, so the joined column names identify the failing one in the
    // message.
    for (const Case& c : cases) {
        const dh::DrillIntervalGuess g = dh::GuessDrillIntervalColumns(c.names, c.withCode);
        EXPECT_EQ(g.holeId, c.id) << c.names.join(',').toStdString();
        EXPECT_EQ(g.from, c.from) << c.names.join(',').toStdString();
        EXPECT_EQ(g.to, c.to) << c.names.join(',').toStdString();
        EXPECT_EQ(g.code, c.code) << c.names.join(',').toStdString();
    }
}

// Holds two tables, one with lithology columns and one without, and the block that the dialog
// fills.
class LithologyColumnsTest : public intervaldlg_test::IntervalDialogTest {
protected:
    void SetUp() override
    {
        IntervalDialogTest::SetUp();
        other = IntervalTable(dir.File("other.zdb"), {"A", "B", "C"}, {{"X", 0, 1, {}}});
        // Three intervals with two different codes; the later checks for three intervals and two
        // patterns come from these rows.
        lith = IntervalTable(dir.File("Lith.zdb"), kLithColumns,
                             {{"DH1", 0, 10, {"SH"}}, {"DH1", 10, 30, {"GR"}}, {"DH2", 5, 20, {"SH"}}});
    }
    std::unique_ptr<CDlg3DDrillHoleLithology> Open()
    {
        auto d = std::make_unique<CDlg3DDrillHoleLithology>();
        d->SetBlock(&block);
        // With the null skipped, Lith.zdb is third in this list but second in the combo box, so a
        // combo index cannot be used directly as an index into the list.
        d->SetOpenDatabases({other.get(), nullptr, lith.get()});
        d->OnInitDialog();
        return d;
    }
    // Picks the lithology table as the user does.
    static void Choose(CDlg3DDrillHoleLithology& d, const QString& name)
    {
        // The test calls the change handler itself after moving the selection. findText gives -1
        // for a name that is not listed, which would leave no database chosen.
        d.m_database->setCurrentIndex(d.m_database->findText(name));
        d.OnLithologyDatabaseChanged();
    }
    // Answers the code dialog with its OK.
    static int AcceptCodes(QDialog& dialog)
    {
        auto& codes = dynamic_cast<CDlg3DDHLithyGeoParam&>(dialog);
        // OnOK decides the result, so a refusal inside the code dialog reaches the caller as a
        // cancel.
        return codes.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }

    // The dialogs work with plain pointers to these tables. The fixture owns them, so they outlive
    // the dialogs created in the tests.
    std::unique_ptr<ZrDataBase> other, lith;
    dh::DHGeoLithyParam block;
};

// Nothing is chosen at the start, even though tables are open. The column lists and their guesses
// follow from the choice of a database.
TEST_F(LithologyColumnsTest, ChoosingADatabaseGuessesItsColumns)
{
    auto d = Open();
    EXPECT_EQ(d->m_database->count(), 2); // the null entry is skipped
    EXPECT_EQ(d->m_database->currentIndex(), -1);
    EXPECT_EQ(d->m_thickness->text(), QStringLiteral("2.5"));
    Choose(*d, "Lith.zdb");
    EXPECT_EQ(d->ChosenDatabase(), lith.get());
    EXPECT_EQ(d->m_holeId->count(), 4);
    EXPECT_EQ(d->m_holeId->currentText(), QStringLiteral("HoleID"));
    EXPECT_EQ(d->m_from->currentText(), QStringLiteral("From_m"));
    EXPECT_EQ(d->m_to->currentText(), QStringLiteral("To_m"));
    EXPECT_EQ(d->m_codeColumn->currentText(), QStringLiteral("LithCode"));
}

TEST_F(LithologyColumnsTest, TheBlocksDatabaseIsFoundByFileNameAndItsColumnsSelected)
{
    // The folder and the case of the stored path differ from the open table's, so the match can
    // rest on nothing but the file name without regard to case.
    block.LithyDB = QStringLiteral("C:\\survey\\LITH.ZDB"); // another folder, other case
    block.LithyID = 0;
    // From and To are stored the other way round from what the guess would give (1 and 2), so the
    // checks show that the block's columns win over the guess.
    block.LithyFrom = 2;
    block.LithyTo = 1;
    block.LithyGeoID = 3;
    block.LithyDiameter = 4.25;
    auto d = Open();
    EXPECT_EQ(d->ChosenDatabase(), lith.get());
    EXPECT_EQ(d->m_from->currentIndex(), 2);
    EXPECT_EQ(d->m_to->currentIndex(), 1);
    EXPECT_EQ(d->m_thickness->text(), QStringLiteral("4.25"));
    EXPECT_EQ(d->PatternsChannel(), 3);

    // A database that is not open: none chosen, OK refused.
    block.LithyDB = QStringLiteral("/elsewhere/gone.zdb");
    // A pattern is present, so the single message below is about the database that was not found
    // and not about missing patterns.
    block.Patterns = {dh::DHLithyPattern{}};
    auto e = Open();
    EXPECT_EQ(e->ChosenDatabase(), nullptr);
    EXPECT_FALSE(e->OnOK());
    EXPECT_EQ(Messages().size(), 1);
}

// The patterns belong to the code column they were made from. The dialog remembers that column,
// and OK succeeds while it is the chosen one.
TEST_F(LithologyColumnsTest, SettingsRunTheCodeDialogAndOkNeedsPatternsOfTheChosenCodeColumn)
{
    auto d = Open();
    Choose(*d, "Lith.zdb");
    {
        // No patterns yet: OK says so and opens the code dialog; its OK
        // gives the patterns of the code column, and OK still waits.
        ModalScript script(AcceptCodes);
        // OK returns false even though the code dialog was accepted. The user comes back to this
        // dialog and has to confirm it again.
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(script.titles, QStringList{"Lithology Display Settings"});
    }
    EXPECT_EQ(Messages(), QStringList{"The display patterns are not set!"});
    ASSERT_EQ(block.Patterns.size(), 2u);
    EXPECT_EQ(block.database, lith.get());
    EXPECT_EQ(block.LithyGeoID, 3);
    EXPECT_EQ(d->PatternsChannel(), 3);
    EXPECT_NE(d->result(), QDialog::Accepted);

    // Another code column after the patterns were made: asked again.
    d->m_codeColumn->setCurrentIndex(0);
    // Drops the message recorded by the first refusal, so the comparison below sees the second one
    // alone.
    zr::ZrUiScript::ClearRecords();
    {
        ModalScript script; // the code dialog is cancelled
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(script.titles, QStringList{"Lithology Display Settings"});
    }
    EXPECT_EQ(Messages(), QStringList{"The display patterns are not set!"});
    EXPECT_EQ(d->PatternsChannel(), 3);
    // The cancelled code dialog left the block whole: column and patterns.
    EXPECT_EQ(block.LithyGeoID, 3);
    EXPECT_EQ(block.Patterns.size(), 2u);

    // Back on the code column, OK fills the drawing dialog's block.
    d->m_codeColumn->setCurrentIndex(3);
    // The blanks around the number are ignored, and 3.5 is stored.
    d->m_thickness->setText(QStringLiteral(" 3.5 "));
    {
        ModalScript script;
        ASSERT_TRUE(d->OnOK());
        EXPECT_TRUE(script.titles.isEmpty());
    }
    EXPECT_EQ(block.LithyDB, dir.File("Lith.zdb"));
    EXPECT_EQ(block.LithyID, 0);
    EXPECT_EQ(block.LithyFrom, 1);
    EXPECT_EQ(block.LithyTo, 2);
    EXPECT_DOUBLE_EQ(block.LithyDiameter, 3.5);
}

// Each case spoils one input of an otherwise usable dialog and expects one message, no code dialog
// and an unchanged block. The inputs are therefore checked before the patterns.
TEST_F(LithologyColumnsTest, OkChecksEveryInputFirst)
{
    struct Case {
        const char* name;
        std::function<void(CDlg3DDrillHoleLithology&)> spoil;
    };
    // Two of the cases are about the number itself: zero is refused as a thickness, and "2,5" is
    // no number because a comma is not taken as the decimal sign.
    const Case cases[] = {
        {"no database", [](CDlg3DDrillHoleLithology& d) { d.m_database->setCurrentIndex(-1); }},
        {"no hole column", [](CDlg3DDrillHoleLithology& d) { d.m_holeId->setCurrentIndex(-1); }},
        {"no code column", [](CDlg3DDrillHoleLithology& d) { d.m_codeColumn->setCurrentIndex(-1); }},
        {"thickness zero", [](CDlg3DDrillHoleLithology& d) { d.m_thickness->setText("0"); }},
        {"thickness no number", [](CDlg3DDrillHoleLithology& d) { d.m_thickness->setText("2,5"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dh::DHGeoLithyParam before;
        before.Patterns = {dh::DHLithyPattern{}};
        // The block is reset for each case, so nothing written in an earlier pass can hide or
        // cause a failure in this one.
        block = before;
        auto d = Open();
        Choose(*d, "Lith.zdb");
        c.spoil(*d);
        // Cleared after the set-up and the spoiling, so the count below covers the messages of
        // OnOK alone.
        zr::ZrUiScript::ClearRecords();
        ModalScript script;
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(Messages().size(), 1);
        EXPECT_TRUE(script.titles.isEmpty());
        EXPECT_EQ(block.LithyDB, before.LithyDB);
        EXPECT_EQ(block.database, nullptr);
    }
}

// Adds a drawn layer and a settings file to the tables, for the mode in which the dialog works on
// an existing layer instead of a block.
class LithologyEditTest : public LithologyColumnsTest {
protected:
    // This gives just the path. The file does not exist until OK writes it, which the cancel and
    // failure tests check.
    QString Ini() const { return dir.File(QStringLiteral("Survey.zr3d.ini")); }

    // A lithology layer of the scene built from the table, as a drawing
    // leaves it.
    dh::C3DDrillHoleLithology* AddLayer()
    {
        auto layer = std::make_unique<dh::C3DDrillHoleLithology>();
        layer->SetName(QStringLiteral("Lithology"));
        layer->Traces = {intervaldlg_test::VerticalTrace("DH1", 0, 0, 40), intervaldlg_test::VerticalTrace("DH2", 50, 0, 40)};
        layer->LithyDB = dir.File("Lith.zdb");
        layer->LithyID = 0;
        layer->LithyFrom = 1;
        layer->LithyTo = 2;
        layer->LithyGeoID = 3;
        dh::DHLithyPattern gr;
        gr.VeinID = QStringLiteral("GR");
        dh::DHLithyPattern sh;
        sh.VeinID = QStringLiteral("SH");
        // SH is given pattern 5 so that the second entry can be recognised in the settings file,
        // where it is stored under the suffix -1.
        sh.VeinVeinID = 5;
        layer->Patterns = {gr, sh};
        // This is EXPECT and not ASSERT because an ASSERT macro returns without a value, which
        // does not compile in a function that returns a pointer.
        EXPECT_TRUE(layer->CreateIntervals(lith.get())) << layer->LastError().toStdString();
        // Taken before the move, after which the unique_ptr is empty. The scene owns the layer
        // from then on, and the pointer stays usable while the layer is in the scene.
        auto* raw = layer.get();
        scene.AddLayer(std::move(layer));
        return raw;
    }
    // The scene, layer, databases and settings file are all set before OnInitDialog, which finds
    // the layer's table among the databases and selects its columns.
    std::unique_ptr<CDlg3DDrillHoleLithology> Edit(dh::C3DDrillHoleLithology* layer)
    {
        auto d = std::make_unique<CDlg3DDrillHoleLithology>();
        d->SetScene(&scene);
        d->SetLayer(layer);
        d->SetOpenDatabases({other.get(), lith.get()});
        d->SetSettingsFile(Ini(), dir.Path());
        d->OnInitDialog();
        return d;
    }
};

TEST_F(LithologyEditTest, ConfirmedWithoutChangesTheLayerIsRebuiltAndItsSectionWritten)
{
    dh::C3DDrillHoleLithology* layer = AddLayer();
    ASSERT_EQ(layer->Intervals.size(), 3u);
    // The inputs do not change in this test, so intervals and patterns look the same afterwards.
    // The higher generation is what proves that the geometry was built again.
    const std::uint64_t generation = layer->GeometryGeneration();
    const auto patterns = layer->Patterns;
    auto d = Edit(layer);
    EXPECT_TRUE(d->IsEditMode());
    EXPECT_EQ(d->ChosenDatabase(), lith.get());
    EXPECT_EQ(d->m_codeColumn->currentIndex(), 3);
    {
        ModalScript script;
        ASSERT_TRUE(d->OnOK()) << Messages().join('|').toStdString();
        EXPECT_TRUE(script.titles.isEmpty());
    }
    // The rebuild happens in place: the scene still holds the same object, so pointers to the
    // layer remain good.
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Lithology")), layer);
    EXPECT_GT(layer->GeometryGeneration(), generation);
    EXPECT_EQ(layer->Intervals.size(), 3u);
    EXPECT_EQ(layer->Patterns, patterns);
    EXPECT_EQ(layer->Traces.size(), 2u);

    zr::ZrIniFile ini;
    ASSERT_TRUE(ini.Load(Ini()));
    // The table lies in the folder given to SetSettingsFile, and the file stores its bare name,
    // while the layer itself keeps the full path.
    EXPECT_EQ(ini.GetString(QStringLiteral("DHGeoLithy"), QStringLiteral("LithyDB")), QStringLiteral("Lith.zdb"));
    EXPECT_EQ(ini.GetString(QStringLiteral("DHGeoLithy"), QStringLiteral("LithyGeoID")), QStringLiteral("3"));
    EXPECT_EQ(ini.GetString(QStringLiteral("DHGeoLithy"), QStringLiteral("VeinCount")), QStringLiteral("2"));
    // The entries are numbered from zero, so with GR first and SH second the suffix -1 belongs to
    // SH and its pattern 5.
    EXPECT_EQ(ini.GetString(QStringLiteral("DHGeoLithy"), QStringLiteral("VeinVeinID-1")), QStringLiteral("5"));
}

// The same edit is made twice, first cancelled and then confirmed. After the cancel, neither the
// layer nor the settings file may show it.
TEST_F(LithologyEditTest, NewInputsReachTheLayerOnlyThroughOk)
{
    dh::C3DDrillHoleLithology* layer = AddLayer();
    {
        auto d = Edit(layer);
        d->m_thickness->setText(QStringLiteral("6"));
        d->reject(); // Cancel
    }
    EXPECT_DOUBLE_EQ(layer->LithyDiameter, 2.5);
    EXPECT_FALSE(QFile::exists(Ini()));

    auto d = Edit(layer);
    d->m_thickness->setText(QStringLiteral("6"));
    ASSERT_TRUE(d->OnOK());
    EXPECT_DOUBLE_EQ(layer->LithyDiameter, 6.0);
    EXPECT_EQ(layer->LithyDB, dir.File("Lith.zdb"));
    // Checked in the raw text because the number is written with six decimals, a detail that a
    // reading as a number would hide.
    EXPECT_TRUE(FileText(Ini()).contains("LithyDiameter=6.000000"));
}

} // namespace

namespace {

TEST_F(LithologyEditTest, ALayerThatCannotBeRebuiltStaysAsItWas)
{
    dh::C3DDrillHoleLithology* layer = AddLayer();
    const std::uint64_t generation = layer->GeometryGeneration();
    auto d = Edit(layer);
    // A changed thickness goes along with the failing rebuild, so a layer that was only partly
    // restored would show 6 instead of 2.5.
    d->m_thickness->setText(QStringLiteral("6"));
    // The code column goes while the dialog is open (the table is edited
    // elsewhere): the rebuild fails and nothing changes.
    lith->DeleteChannel(3);
    EXPECT_FALSE(d->OnOK());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_FALSE(Messages().first().isEmpty());
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(layer->GeometryGeneration(), generation);
    EXPECT_EQ(layer->Intervals.size(), 3u);
    EXPECT_DOUBLE_EQ(layer->LithyDiameter, 2.5);
    EXPECT_FALSE(QFile::exists(Ini()));
}

} // namespace

namespace {

TEST_F(LithologyEditTest, ThePanesPropertiesAndTheDrawingDialogOpenTheColumnDialogs)
{
    // The registration has to run first: the two checks after it and Run3DLayerProperties further
    // down depend on the handlers it installs.
    dh::InstallDrillIntervalProperties();
    EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(zr::scene3d::layer3d::kLithology));
    EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(zr::scene3d::layer3d::kAssay));

    // Without a main frame no database is open: the layer's table is not
    // found, OK is refused and the layer stays.
    dh::C3DDrillHoleLithology* layer = AddLayer();
    const std::uint64_t generation = layer->GeometryGeneration();
    {
        // The script presses OK and passes the refusal on as a cancel, which Run3DLayerProperties
        // then reports as false.
        ModalScript script([](QDialog& dialog) {
            auto& d = dynamic_cast<CDlg3DDrillHoleLithology&>(dialog);
            EXPECT_TRUE(d.IsEditMode());
            EXPECT_EQ(d.m_database->count(), 0);
            return d.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        EXPECT_FALSE(zr::scene3d::Run3DLayerProperties(nullptr, scene, *layer, nullptr));
        EXPECT_EQ(script.titles, QStringList{"3D Drillhole Lithology"});
    }
    EXPECT_EQ(layer->GeometryGeneration(), generation);

    // The drawing dialog's block, with the databases it offers.
    dh::DHGeoLithyParam drawing;
    drawing.Patterns = {dh::DHLithyPattern{}};
    {
        ModalScript script([](QDialog& dialog) {
            auto& d = dynamic_cast<CDlg3DDrillHoleLithology&>(dialog);
            EXPECT_FALSE(d.IsEditMode());
            // A database is chosen before the cancel, so the last check shows that the choice
            // stays inside the dialog and does not reach the block.
            d.m_database->setCurrentIndex(d.m_database->findText(QStringLiteral("Lith.zdb")));
            d.OnLithologyDatabaseChanged();
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(dh::RunLithologyColumnsDialog(nullptr, drawing, {other.get(), lith.get()}), int(QDialog::Rejected));
        EXPECT_EQ(script.titles, QStringList{"3D Drillhole Lithology"});
    }
    EXPECT_EQ(drawing.database, nullptr); // cancelled: the block as it was
}

} // namespace

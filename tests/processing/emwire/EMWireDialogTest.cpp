// The EM wiring map on a main frame: the command opens its dialog on the
// map window and the active database, OK fills the layer "Electromagnetic
// Wiring" with one undo step and remembers the inputs, and the transmitter
// dialogs edit loops, dipole frames and line sources.
#include "processing/emwire/CDlgEMWire.h"
#include "processing/emwire/CDlgEMWire_Dipole.h"
#include "processing/emwire/CDlgEMWire_Line.h"
#include "processing/emwire/CDlgEMWire_Loop.h"
#include "processing/emwire/EMWireDialogs.h"

#include "libs/dialogex/CZrListCtrl.h"
#include "libs/linedb/CXMLSetting.h"
#include "map/items/CEMWire.h"
#include "map/items/MapItemTypes.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrHtyStack.h"
#include "platform/ui/ZrColorButton.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <gtest/gtest.h>

#include <memory>

namespace emwire_dialog_tests {

using zr::items::CEMWire;
using zr::items::EMWire_Line;
using zr::items::EMWire_Loop;

// FindGroup and GroupsNamed look the layer up by this exact text, and the replacement question
// must contain it. If the dialog names its layer differently, the lookups here return null or
// zero.
const QString kLayer = QStringLiteral("Electromagnetic Wiring");

// Shared ground for the tests: one survey database with two lines, one open map page and the
// wiring commands installed on the frame. A test reaches the dialog either through the command,
// which also exercises the window and the accept path, or through PageDialog, which calls OnOK
// directly. Both work on the same survey.db, so inputs remembered by one dialog are what the next
// one starts from.
class EMWireDialogs : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        // The frame and the survey are inherited, so the base set-up runs before anything below
        // touches them.
        MapCommandTest::SetUp();
        // The undo history copies layers by their registered types.
        zr::items::RegisterMapItemGroupTypes();
        // Installed before a test asks for the command, since OpenByCommand has nothing to find
        // until the frame knows kCmdEMWiringMap.
        emwire::InstallEMWireCommands(*frame);
        // Two lines of three stations each. They give the two station curves that the curve counts
        // below rely on, and the last line added leaves a current line for the channel lists.
        survey.AddLine(QStringLiteral("100"), {10, 20, 30}, {10, 12, 14}, {1, 2, 3});
        survey.AddLine(QStringLiteral("200"), {10, 20, 30}, {40, 42, 44}, {4, 5, 6});
        // A fatal assertion inside a helper returns from that helper alone. The macro makes SetUp
        // stop as well, so no later step runs on windows that did not open.
        ASSERT_NO_FATAL_FAILURE(OpenSurveyWindows());
    }

    // The dialog the command opens, left open.
    CDlgEMWire* OpenWiring()
    {
        // The cast yields null both when nothing opened and when another kind of dialog did.
        // ASSERT cannot be used in a function that returns a value, so this records the failure
        // and the callers stop on null themselves.
        auto* dlg = qobject_cast<CDlgEMWire*>(OpenByCommand(emwire::kCmdEMWiringMap));
        EXPECT_NE(dlg, nullptr);
        return dlg;
    }
    // A dialog on the page alone, initialised.
    std::unique_ptr<CDlgEMWire> PageDialog()
    {
        // The database and the document are set before Initialize, which fills the channel lists
        // from the database's current line and reads back the remembered inputs. Setting them
        // afterwards would leave the lists empty.
        auto dlg = std::make_unique<CDlgEMWire>();
        dlg->SetDatabase(&survey.db);
        dlg->SetMapDocument(doc);
        dlg->Initialize();
        return dlg;
    }
    // The dialog `press` opens through the open-dialog seam, left open.
    template <class Dialog>
    Dialog* Catch(const std::function<void()>& press)
    {
        // The runner stands in for showing the dialog: it just notes the address, so press()
        // returns with the dialog still open for the test to drive. The result is usable only as
        // long as the code that opened the dialog keeps it alive after the runner returns.
        QDialog* opened = nullptr;
        zr::ZrOpenDialog::SetRunner([&](QDialog& d) { opened = &d; });
        press();
        // The runner holds a reference to the local variable above, so it has to be removed before
        // this function returns. A later dialog would otherwise write through a dead reference.
        zr::ZrOpenDialog::SetRunner({});
        auto* typed = qobject_cast<Dialog*>(opened);
        EXPECT_NE(typed, nullptr);
        return typed;
    }
    zr::model::ZrHtyStack& History() { return *doc->GetBasemap()->GetHistory(); }
    // FindGroup hands back a single group, so it cannot reveal a second layer of the same name.
    // Counting the groups of the data view tells refilling in place from adding a duplicate.
    int GroupsNamed(const QString& name)
    {
        int n = 0;
        for (zr::model::CBaseGroup* g : doc->GetBasemap()->GetViewGroups(zr::model::kViewData))
            n += g->name == name;
        return n;
    }

    const std::vector<EMWire_Loop> twoLoops = {
        {QStringLiteral("T1"), 20.0, 12.0, 30.0, 10.0, 90.0, 255},
        {QStringLiteral("T2"), 20.0, 42.0, 30.0, 10.0, 90.0, 0xFF0000},
    };
};

// The database is new, so nothing is remembered yet and each input shows its initial value.
TEST_F(EMWireDialogs, AFirstRunStartsFromTheInitialValues)
{
    const auto dlg = PageDialog();
    EXPECT_EQ(dlg->XList()->count(), 4);
    EXPECT_EQ(dlg->XList()->itemText(2), QStringLiteral("Value"));
    // List positions equal channel positions on the line, which is why the index can be compared
    // directly with the survey's channel number.
    EXPECT_EQ(dlg->XList()->currentIndex(), survey.x);
    EXPECT_EQ(dlg->YList()->currentIndex(), survey.y);
    EXPECT_EQ(dlg->DrawLineList()->currentText(), QStringLiteral("Draw"));
    EXPECT_EQ(dlg->LabelPositionList()->currentText(), QStringLiteral("Start and End"));
    EXPECT_EQ(dlg->SymbolList()->currentText(), QStringLiteral("None"));
    EXPECT_EQ(dlg->SymbolList()->count(), 4);
    EXPECT_EQ(dlg->TransmitterList()->currentText(), QStringLiteral("Loop"));
    EXPECT_EQ(dlg->LineWidthEdit()->text(), QStringLiteral("0.15"));
    EXPECT_EQ(dlg->FontSizeEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg->OffsetEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->SymbolSizeEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg->LineColor(), 0u);
    EXPECT_EQ(dlg->PointColor(), 0u);
    EXPECT_TRUE(dlg->Loops().empty());
    EXPECT_TRUE(dlg->LineSources().empty());
    // Minus one means that the dipole name refers to no channel.
    EXPECT_EQ(dlg->Dipole().nameChannel, -1);

    // Without a current line the lists stay empty and OK refuses.
    ZrDataBase bare;
    mapdlgtest::MakeXYOnlyDatabase(bare, dir.filePath(QStringLiteral("Bare.zdb")));
    bare.SetIndex(-1);
    // Declared after the database it points to, so it is destroyed first and does not outlive it.
    CDlgEMWire empty;
    empty.SetDatabase(&bare);
    empty.SetMapDocument(doc);
    empty.Initialize();
    EXPECT_EQ(empty.XList()->count(), 0);
    EXPECT_TRUE(empty.LineWidthEdit()->text().isEmpty());
    EXPECT_FALSE(empty.OnOK());
    EXPECT_EQ(doc->GetBasemap()->FindGroup(kLayer), nullptr);
}

// The command's OK adds the layer at the top of its view with one undo
// step; a second OK refills it in place, and one undo brings the first
// drawing back.
TEST_F(EMWireDialogs, OkDrawsTheLayerWithOneUndoStepEachTime)
{
    // Undo steps are counted from here, because earlier set-up may already have left some in the
    // history.
    const int records = History().GetCount();
    CDlgEMWire* dlg = OpenWiring();
    ASSERT_NE(dlg, nullptr);
    dlg->SetLoops(twoLoops);
    dlg->accept();
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    // A deletion asked for with deleteLater waits for an event loop, which the test does not run.
    // This carries out pending deletions at once, so dlg must not be used again until OpenWiring
    // assigns a new dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* first = dynamic_cast<CEMWire*>(doc->GetBasemap()->FindGroup(kLayer));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, zr::model::kGroupTypeEMWire);
    EXPECT_EQ(first->Loops, twoLoops);
    EXPECT_EQ(doc->GetBasemap()->GetViewGroups(first->GetViewName()).front(), first) << "first in its view";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(History().GetCount(), records + 1);
    // The count is a lower bound because the layer may draw more than the four expected curves. It
    // is kept as the baseline: with one loop fewer the refilled layer must have exactly one curve
    // less, for example 3 after 4.
    const int curvesWithTwo = first->GetCurveCount();
    EXPECT_GE(curvesWithTwo, 4) << "two station lines and two loops";

    // Cleared so that the later IsModified check proves the second run marked the document, not
    // the first.
    doc->SetModifiedFlag(false);
    dlg = OpenWiring();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Loops(), twoLoops) << "remembered from the first run";
    dlg->SetLoops({twoLoops[0]});
    dlg->accept();
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GroupsNamed(kLayer), 1);
    auto* second = dynamic_cast<CEMWire*>(doc->GetBasemap()->FindGroup(kLayer));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetCurveCount(), curvesWithTwo - 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(History().GetCount(), records + 2);

    History().Undo();
    // Looked up again because the history restores layers from copies, so the pointer taken before
    // the undo may no longer be the layer on the page.
    auto* restored = dynamic_cast<CEMWire*>(doc->GetBasemap()->FindGroup(kLayer));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetCurveCount(), curvesWithTwo);
    EXPECT_EQ(GroupsNamed(kLayer), 1);
    History().Undo();
    EXPECT_EQ(doc->GetBasemap()->FindGroup(kLayer), nullptr);
}

// Cancel, and a build the user stops on the progress display, leave the
// page, its history and the remembered inputs as they were.
TEST_F(EMWireDialogs, CancelOrAStoppedBuildChangesNothing)
{
    const int records = History().GetCount();
    CDlgEMWire* dlg = OpenWiring();
    ASSERT_NE(dlg, nullptr);
    dlg->SetLoops(twoLoops);
    dlg->reject();
    EXPECT_EQ(lastResult, int(QDialog::Rejected));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto stopped = PageDialog();
    stopped->SetLoops(twoLoops);
    {
        // The sink is in force for this block alone. Its step count above zero proves that OnOK
        // got as far as the progress display and was stopped there, rather than refusing earlier
        // over an input.
        surveytest::CancellingSink cancel(1);
        EXPECT_FALSE(stopped->OnOK());
        EXPECT_GT(cancel.steps, 0);
    }
    EXPECT_EQ(doc->GetBasemap()->FindGroup(kLayer), nullptr);
    EXPECT_EQ(History().GetCount(), records);
    EXPECT_FALSE(doc->IsModified());
    CXMLSetting* store = survey.db.GetXmlDBSetting();
    // An empty text means the element was not written. Had either attempt stored its inputs, the
    // two loops would have left a count here.
    EXPECT_TRUE(store->ReadElement(store->GetElement(store->GetRootElement(QStringLiteral("EM")),
                                                     QStringLiteral("EM:EMWire")),
                                   QStringLiteral("EMWire:LoopCount"))
                    .isEmpty());
}

// A plain group already holds the layer's name. No must leave that very object in place without an
// undo step, and Yes must put a wiring layer there instead of beside it.
TEST_F(EMWireDialogs, AGroupOfAnotherKindIsReplacedOnlyWhenAgreed)
{
    doc->GetBasemap()->AddGroupToView(kLayer, std::make_unique<zr::model::CBaseGroup>(), true);
    zr::model::CBaseGroup* held = doc->GetBasemap()->FindGroup(kLayer);
    // Taken after the plain group is added, so preparing the page does not count as a step.
    const int records = History().GetCount();
    const auto dlg = PageDialog();
    dlg->SetLoops(twoLoops);

    zr::ZrUiScript::ClearRecords();
    // Answers are queued before the call that asks, because OnOK runs the question to its end
    // before it returns.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(dlg->OnOK());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(kLayer));
    EXPECT_EQ(doc->GetBasemap()->FindGroup(kLayer), held);
    EXPECT_EQ(History().GetCount(), records);

    // The same dialog is used again: a refusal keeps its loops, so a second OK needs no new input.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(dlg->OnOK());
    auto* layer = dynamic_cast<CEMWire*>(doc->GetBasemap()->FindGroup(kLayer));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(GroupsNamed(kLayer), 1);
    EXPECT_EQ(layer->Loops, twoLoops);
}

// Number boxes are remembered as text, so "0.150" comes back with its last zero, while the layer
// receives the parsed value 0.15.
TEST_F(EMWireDialogs, InputsAreRememberedAsTyped)
{
    {
        const auto dlg = PageDialog();
        dlg->LineWidthEdit()->setText(QStringLiteral("0.150"));
        dlg->FontSizeEdit()->setText(QStringLiteral("2.0"));
        dlg->SymbolList()->setCurrentIndex(2);
        // Position 2 is the line source kind, and the same number reaches the layer as its
        // TransmitType.
        dlg->TransmitterList()->setCurrentIndex(2);
        dlg->SetLineColor(255);
        dlg->SetPointColor(16711680);
        dlg->SetLineSources({{QStringLiteral("W"), {10.0, 30.0}, {20.0, 20.0}, 0}});
        ASSERT_TRUE(dlg->OnOK());
        // What the layer was given came from the same inputs.
        ASSERT_NE(dlg->PlacedLayer(), nullptr);
        EXPECT_DOUBLE_EQ(dlg->PlacedLayer()->Param.LineWidth, 0.15);
        EXPECT_EQ(dlg->PlacedLayer()->Param.TransmitType, 2);
    }
    CXMLSetting* store = survey.db.GetXmlDBSetting();
    const CXMLElement e = store->GetElement(store->GetRootElement(QStringLiteral("EM")), QStringLiteral("EM:EMWire"));
    EXPECT_EQ(store->ReadElement(e, QStringLiteral("EMWire:LineWidth")), QStringLiteral("0.150"));
    // Colours are stored as decimal text, and 16711680 below is 0xFF0000.
    EXPECT_EQ(store->ReadElement(e, QStringLiteral("EMWire:LineColor")), QStringLiteral("255"));

    const auto again = PageDialog();
    EXPECT_EQ(again->LineWidthEdit()->text(), QStringLiteral("0.150"));
    EXPECT_EQ(again->FontSizeEdit()->text(), QStringLiteral("2.0"));
    EXPECT_EQ(again->SymbolList()->currentIndex(), 2);
    EXPECT_EQ(again->TransmitterList()->currentIndex(), 2);
    EXPECT_EQ(again->LineColor(), 255u);
    EXPECT_EQ(again->PointColor(), 16711680u);
    ASSERT_EQ(again->LineSources().size(), 1u);
    EXPECT_EQ(again->LineSources()[0].xs, (std::vector<double>{10.0, 30.0}));

    // A remembered channel position the current line lacks selects nothing,
    // and OK refuses until one is chosen.
    store->WriteElement(e, QStringLiteral("EMWire:XChannel"), QStringLiteral("9"));
    const auto stale = PageDialog();
    EXPECT_EQ(stale->XList()->currentIndex(), -1);
    EXPECT_FALSE(stale->OnOK());
}

// "Set" edits the kind selected, on a copy: OK takes the edited list back,
// Cancel keeps the earlier one, and the other kinds stay as they were.
TEST_F(EMWireDialogs, SetEditsTheSelectedTransmitterKind)
{
    const auto dlg = PageDialog();
    dlg->SetLoops(twoLoops);
    dlg->SetLineSources({{QStringLiteral("W"), {1.0}, {2.0}, 0}});

    dlg->TransmitterList()->setCurrentIndex(0);
    auto* loops = Catch<CDlgEMWire_Loop>([&] { dlg->SetButton()->click(); });
    ASSERT_NE(loops, nullptr);
    EXPECT_EQ(loops->Loops(), twoLoops);
    // The click makes row 0 current, and OnDelete then removes the current row from the
    // sub-dialog's own copy.
    loops->OnListClick(0);
    loops->OnDelete();
    loops->reject();
    EXPECT_EQ(dlg->Loops(), twoLoops) << "Cancel keeps the loops";
    loops = Catch<CDlgEMWire_Loop>([&] { dlg->SetButton()->click(); });
    ASSERT_NE(loops, nullptr);
    loops->OnListClick(0);
    loops->OnDelete();
    loops->accept();
    // T1 was deleted, so T2 alone remains, and the line source set earlier is untouched.
    EXPECT_EQ(dlg->Loops(), std::vector<EMWire_Loop>{twoLoops[1]});
    EXPECT_EQ(dlg->LineSources().size(), 1u);

    dlg->TransmitterList()->setCurrentIndex(1);
    auto* dipole = Catch<CDlgEMWire_Dipole>([&] { dlg->SetButton()->click(); });
    ASSERT_NE(dipole, nullptr);
    EXPECT_EQ(dipole->NameList()->count(), 4);
    EXPECT_EQ(dipole->Box(0)->text(), QStringLiteral("0"));
    // Typed in lower case on purpose: the channel is called "Value", so the name must stay as
    // typed while the lookup still finds its position.
    dipole->NameList()->setEditText(QStringLiteral("value"));
    dipole->Box(2)->setText(QStringLiteral("12.50"));
    dipole->ColorTypeList()->setCurrentIndex(1);
    dipole->accept();
    EXPECT_EQ(dlg->Dipole().name, QStringLiteral("value")) << "kept as typed";
    EXPECT_EQ(dlg->Dipole().nameChannel, survey.value) << "found without regard to case";
    EXPECT_DOUBLE_EQ(dlg->Dipole().length, 12.5);
    EXPECT_EQ(dlg->Dipole().colorType, 1);

    dlg->TransmitterList()->setCurrentIndex(2);
    auto* wires = Catch<CDlgEMWire_Line>([&] { dlg->SetButton()->click(); });
    ASSERT_NE(wires, nullptr);
    EXPECT_EQ(wires->Lines().size(), 1u);
    wires->accept();
    // Accepting the wire dialog without an edit must not disturb the loops changed earlier.
    EXPECT_EQ(dlg->Loops(), std::vector<EMWire_Loop>{twoLoops[1]});
}

// A typed name that matches a channel yields its position, 2 for "Value" and 3 for "note". "Tx-1"
// matches none, so it gives -1 and serves as fixed text.
TEST_F(EMWireDialogs, DipoleNamesAChannelOrIsAFixedLabel)
{
    const struct {
        const char* typed;
        int channel;
    } cases[] = {{"Value", 2}, {"note", 3}, {"Tx-1", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CDlgEMWire_Dipole dlg;
        dlg.SetDatabase(&survey.db);
        dlg.Initialize();
        dlg.NameList()->setEditText(QString::fromLatin1(c.typed));
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(dlg.Dipole().name, QString::fromLatin1(c.typed));
        EXPECT_EQ(dlg.Dipole().nameChannel, c.channel);
    }
    CDlgEMWire_Dipole refused;
    refused.SetDatabase(&survey.db);
    refused.Initialize();
    // The name typed next is acceptable, so the box that holds no number is what makes OK refuse.
    refused.Box(1)->setText(QStringLiteral("north"));
    refused.NameList()->setEditText(QStringLiteral("Tx"));
    EXPECT_FALSE(refused.OnOK());
}

// Add appends and makes the new row current, Modify writes the boxes into the current row, and
// Delete moves the current row to one that still exists, or to -1 when the list is empty.
TEST_F(EMWireDialogs, LoopListAddModifyDelete)
{
    CDlgEMWire_Loop dlg;
    dlg.Initialize();
    // Box 0 takes the name and boxes 1 to 5 take numbers. In the list each box shows one column
    // further right, so box 5 is read back from column 6.
    const auto fill = [&](const char* name, const char* x) {
        dlg.Box(0)->setText(QString::fromLatin1(name));
        dlg.Box(1)->setText(QString::fromLatin1(x));
        for (int i = 2; i < 6; ++i)
            dlg.Box(i)->setText(QStringLiteral("30.5"));
    };
    dlg.OnModify();
    EXPECT_TRUE(dlg.Loops().empty()) << "Modify before any click does nothing";
    // An empty name is accepted, unlike a number box without a number.
    fill("", "1");
    dlg.OnAdd();
    fill("B", "2");
    dlg.OnAdd();
    fill("C", "3");
    dlg.OnAdd();
    ASSERT_EQ(dlg.Loops().size(), 3u);
    EXPECT_EQ(dlg.List()->GetItemText(0, 1), QString());
    EXPECT_EQ(dlg.List()->GetItemText(2, 6), QStringLiteral("30.5"));
    EXPECT_EQ(dlg.CurrentRow(), 2);

    dlg.Box(1)->setText(QStringLiteral("x"));
    dlg.OnAdd();
    EXPECT_EQ(dlg.Loops().size(), 3u) << "a box that is no number refuses";

    dlg.OnListClick(1);
    EXPECT_EQ(dlg.Box(0)->text(), QStringLiteral("B"));
    EXPECT_EQ(dlg.Box(1)->text(), QStringLiteral("2"));
    dlg.OnDelete();
    ASSERT_EQ(dlg.Loops().size(), 2u);
    // Deleting row 1 of three leaves the unnamed loop and C, with C current at row 1. The next
    // Modify therefore turns C into Z without a click and leaves row 0 alone.
    EXPECT_EQ(dlg.CurrentRow(), 1) << "the last loop";
    fill("Z", "9");
    dlg.OnModify();
    EXPECT_EQ(dlg.Loops()[1].name, QStringLiteral("Z"));
    EXPECT_EQ(dlg.Loops()[0].name, QString());
    dlg.OnListClick(0);
    dlg.OnDelete();
    dlg.OnListClick(0);
    dlg.OnDelete();
    EXPECT_EQ(dlg.CurrentRow(), -1);
    // With no current row, Modify must neither add a loop nor reach into the empty list.
    dlg.OnModify();
    EXPECT_TRUE(dlg.Loops().empty());
}

// Export and import through the dialog: the file is read before the
// question, an unreadable file leaves the list alone, No appends, Yes
// replaces.
TEST_F(EMWireDialogs, LoopFilesThroughTheDialog)
{
    CDlgEMWire_Loop dlg;
    // Chosen to show what the file format changes: the space in the name comes back as an
    // underscore, and 1000.1234567 comes back with six decimals as 1000.123457.
    dlg.SetLoops({{QStringLiteral("Loop A"), 1000.1234567, 2000.0, 400.0, 200.0, 30.0, 255}});
    dlg.Initialize();
    // Given without an ending, so export has to add ".EPly" and tell the user once about the new
    // name.
    const QString path = dir.filePath(QStringLiteral("loops"));
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushFileAnswer(path);
    dlg.OnExportFile();
    EXPECT_EQ(zr::ZrUiScript::AskedPickers(), QStringList{QStringLiteral("Save Loop Frame Data File")});
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1) << "the changed name is told";
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".EPly")));

    zr::ZrUiScript::ClearRecords();
    // No answer is queued for a question, because reading fails first and the one message shown
    // names the file.
    zr::ZrUiScript::PushFileAnswer(dir.filePath(QStringLiteral("missing.EPly")));
    dlg.OnImportFile();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("missing.EPly")));
    EXPECT_EQ(dlg.Loops().size(), 1u);

    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushFileAnswer(path + QStringLiteral(".EPly"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    dlg.OnImportFile();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("Do you want to clear the currently added loop?")});
    // No keeps the loop already listed at row 0 and puts the one read from the file after it, at
    // row 1.
    ASSERT_EQ(dlg.Loops().size(), 2u);
    EXPECT_EQ(dlg.Loops()[1].name, QStringLiteral("Loop_A"));
    EXPECT_DOUBLE_EQ(dlg.Loops()[1].centerX, 1000.123457);
    EXPECT_EQ(dlg.List()->GetItemCount(), 2);

    // The name without its ending must still reach the saved file. Yes then clears the two loops
    // before adding the one read, so the size drops from 2 to 1.
    zr::ZrUiScript::PushFileAnswer(path);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    dlg.OnImportFile();
    ASSERT_EQ(dlg.Loops().size(), 1u);
    EXPECT_EQ(dlg.Loops()[0].color, 255);
}

// A line source carries a list of vertices, and the count box says how many are wanted. Add and
// Modify refuse while fewer coordinates are known, and OnSetVertex opens a table with one row per
// vertex.
TEST_F(EMWireDialogs, LineSourcesNeedTheirVertices)
{
    CDlgEMWire_Line dlg;
    dlg.Initialize();
    dlg.NameBox()->setText(QStringLiteral("W"));
    dlg.CountBox()->setText(QStringLiteral("3"));
    zr::ZrUiScript::ClearRecords();
    dlg.OnAdd();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("The vertex coordinates are not set!")});
    EXPECT_TRUE(dlg.Lines().empty());

    auto* table = Catch<CDlgEMWire_SetVertices>([&] { dlg.OnSetVertex(); });
    ASSERT_NE(table, nullptr);
    QTableWidget* cells = table->Table();
    ASSERT_EQ(cells->rowCount(), 3);
    EXPECT_EQ(cells->verticalHeaderItem(0)->text(), QStringLiteral("One Vertice"));
    EXPECT_EQ(cells->verticalHeaderItem(2)->text(), QStringLiteral("3点"));
    for (int r = 0; r < 3; ++r) {
        // The rows become (0, 0.5), (10, 1.5) and (20, 2.5). Accepting the table hands them to the
        // dialog as its working coordinates, which Add then copies into a new line.
        cells->item(r, 0)->setText(QString::number(10 * r));
        cells->item(r, 1)->setText(QString::number(r + 0.5));
    }
    table->accept();
    dlg.OnAdd();
    dlg.OnAdd();
    ASSERT_EQ(dlg.Lines().size(), 2u) << "the working coordinates stay after Add";
    EXPECT_EQ(dlg.Lines()[0], dlg.Lines()[1]);
    EXPECT_EQ(dlg.Lines()[0].ys, (std::vector<double>{0.5, 1.5, 2.5}));

    // Modify with a larger count asks for the vertices; the table then
    // shows the known ones and a row to fill.
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(0));
    EXPECT_EQ(dlg.CurrentRow(), 0);
    EXPECT_EQ(dlg.CountBox()->text(), QStringLiteral("3"));
    dlg.CountBox()->setText(QStringLiteral("4"));
    zr::ZrUiScript::ClearRecords();
    dlg.OnModify();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("The vertex coordinates are not set!")});
    // The refused Modify leaves the stored line with its three vertices.
    EXPECT_EQ(dlg.Lines()[0].xs.size(), 3u);
    table = Catch<CDlgEMWire_SetVertices>([&] { dlg.OnSetVertex(); });
    ASSERT_NE(table, nullptr);
    cells = table->Table();
    ASSERT_EQ(cells->rowCount(), 4);
    EXPECT_EQ(cells->item(2, 0)->text(), QStringLiteral("20"));
    EXPECT_TRUE(cells->item(3, 0)->text().isEmpty());
    // The refusal leaves the table open with its cells, so the missing row can be filled and the
    // same table accepted.
    EXPECT_FALSE(table->OnOK()) << "the fourth row is empty";
    cells->item(3, 0)->setText(QStringLiteral("40"));
    cells->item(3, 1)->setText(QStringLiteral("4.5"));
    table->accept();
    dlg.OnModify();
    EXPECT_EQ(dlg.Lines()[0].xs, (std::vector<double>{0.0, 10.0, 20.0, 40.0}));
    EXPECT_EQ(dlg.List()->GetItemText(0, 2), QStringLiteral("4"));

    // A smaller count keeps the first vertices; counts out of range refuse.
    dlg.CountBox()->setText(QStringLiteral("2.7"));
    dlg.OnModify();
    EXPECT_EQ(dlg.Lines()[0].xs, (std::vector<double>{0.0, 10.0}));
    for (const char* count : {"0", "-1", "100001", "abc"}) {
        SCOPED_TRACE(count);
        dlg.CountBox()->setText(QString::fromLatin1(count));
        zr::ZrUiScript::ClearRecords();
        // Fails the test if a vertex table opens at all, since each of these counts must be turned
        // down with a single message beforehand.
        zr::ZrOpenDialog::SetRunner([](QDialog&) { ADD_FAILURE() << "no vertex table"; });
        dlg.OnSetVertex();
        zr::ZrOpenDialog::SetRunner({});
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    }
}

TEST_F(EMWireDialogs, LineSourceFilesThroughTheDialog)
{
    CDlgEMWire_Line dlg;
    // The wires have different vertex counts, two and one, so the file must keep each wire's own
    // length. The names have no spaces and the numbers few decimals, so the lists can be compared
    // for equality after the round trip.
    const std::vector<EMWire_Line> wires = {{QStringLiteral("W1"), {0.0, 10.0}, {0.0, 5.0}, 0xFF0000},
                                            {QStringLiteral("W2"), {1.5}, {2.5}, 0x00FF00}};
    dlg.SetLines(wires);
    dlg.Initialize();
    const QString path = dir.filePath(QStringLiteral("wires.EPly"));
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushFileAnswer(path);
    dlg.OnExportFile();
    // The path already has its ending, so export has no changed name to report.
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    zr::ZrUiScript::PushFileAnswer(path);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    dlg.OnImportFile();
    // The records were not cleared after the export, so this also shows that the question is the
    // one message of the whole round trip. Yes replaces the list, which is why two wires remain
    // and not four.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("Do you want to clear the currently added wires?")});
    EXPECT_EQ(dlg.Lines(), wires);
}

TEST_F(EMWireDialogs, WithoutAMapTheCommandOffersToOpenOneOnce)
{
    ASSERT_TRUE(window->CloseWithoutSaving());
    // Completes deletions still pending from closing the window, so the command does not meet a
    // map that is on its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    zr::ZrUiScript::ClearRecords();
    // An empty list of files stands for a user who cancels the picker. The command must then give
    // up quietly, with one picker shown, no message and no dialog.
    zr::ZrUiScript::PushFileAnswer(QStringList{});
    EXPECT_EQ(OpenByCommand(emwire::kCmdEMWiringMap), nullptr);
    EXPECT_EQ(zr::ZrUiScript::AskedPickers(), QStringList{QStringLiteral("Open Map")});
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

} // namespace emwire_dialog_tests

// The vector import dialogs and the map-name dialog driven through their
// handlers with scripted answers: the list shown and remembered, the
// missing-file checks, the folder kept relative to the project, the name
// checks, the free-name proposal and the overwrite question.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <vector>

#include "map/dialogs/newmap/NewMapFileCheck.h"
#include "map/dialogs/vectorimport/CDlgImportNewMap.h"
#include "map/dialogs/vectorimport/CDlgImportVector.h"
#include "platform/ini/ZrIni.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/open/OpenTestSupport.h"

namespace vectorimport_dialog_tests {

using zr::vectorimport::CDlgImportNewMap;
using zr::vectorimport::CDlgImportVector;
using zr::vectorimport::VectorImportKind;

// Each case makes a dialog, fills its boxes or queues a picker answer, calls the button handlers
// directly and judges their bool result, the messages shown and the values stored. ImportDialog
// and NameDialog keep the order the dialogs need: the settings file first, for the name dialog
// also the list of open maps, and then OnInitDialog, which fills in the remembered values. Dialogs
// made by these helpers share one settings file, so a second dialog sees what the first one
// stored. Cases that count messages clear the records just before the step they judge.
const QString kMissing = QStringLiteral("File does not exist!");
const QString kOverwrite = QStringLiteral("The plan map already exists. Do you want to overwrite it?");

// Adds the two dialog makers and a look into the settings file to the base fixture, whose project
// folder holds the test files.
class VectorImportDialogs : public opentest::OpenersTest {
protected:
    void SetUp() override
    {
        OpenersTest::SetUp();
        zr::ZrUiScript::SetScripted(true);
        // Asked for after the base SetUp, because the path comes from the frame.
        ini = frame->GetMapSettingsIniPath();
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        OpenersTest::TearDown();
    }

    std::unique_ptr<CDlgImportVector> ImportDialog(VectorImportKind kind)
    {
        auto d = std::make_unique<CDlgImportVector>(kind);
        // Has to come before OnInitDialog, which reads the list from this file. The project path
        // is what a stored relative folder is completed with.
        d->SetSettingsFile(ini, project.Path());
        d->OnInitDialog();
        return d;
    }
    std::unique_ptr<CDlgImportNewMap> NameDialog()
    {
        auto d = std::make_unique<CDlgImportNewMap>();
        d->SetSettingsFile(ini, project.Path());
        // Lets OnOK find a window that already shows the chosen file; without it that window could
        // not be closed on Yes.
        d->SetOpenMaps(zr::newmap::OpenMapsOf(*frame));
        d->OnInitDialog();
        return d;
    }
    // Builds a new reader on each call, so it sees what a dialog has written to the file and not
    // what the dialog merely holds.
    QString Stored(const char* section, const char* key) const
    {
        return zr::ZrIniFile(ini).GetString(QLatin1String(section), QLatin1String(key));
    }
    // Ends in a slash as the dialogs' own folder does, so a file name can be appended directly.
    QString Folder() const { return zr::WithTrailingSlash(project.Path()); }

    // The frame's map settings file, read and written by both dialogs.
    QString ini;
};

TEST_F(VectorImportDialogs, ListShownQuotedAndRememberedForTheNextRun)
{
    const QString sub = File(QStringLiteral("vectors"));
    ASSERT_TRUE(QDir().mkpath(sub));
    // The files have to exist because OnCurrentMap checks for them. Their content doesn't matter,
    // as the dialog doesn't read it.
    opentest::WriteText(sub + QStringLiteral("/a.shp"), "x");
    opentest::WriteText(sub + QStringLiteral("/b.shp"), "x");
    auto d = ImportDialog(VectorImportKind::Shp);
    zr::ZrUiScript::PushFileAnswer(QStringList{sub + QStringLiteral("/a.shp"), sub + QStringLiteral("/b.shp")});
    d->OnBrowse();
    // Each name stands in quotes and is followed by a blank, the last one too.
    EXPECT_EQ(d->NameEdit()->text(), QStringLiteral("\"a.shp\" \"b.shp\" "));
    EXPECT_EQ(zr::ZrUiScript::AskedPickers().value(0), QStringLiteral("Open ArcGIS Shape file"));
    ASSERT_TRUE(d->OnCurrentMap());
    // The handler returns true, records which button it was and ends the dialog as accepted; the
    // caller needs the recorded choice because both buttons accept.
    EXPECT_EQ(d->Choice(), zr::vectorimport::kImportChoiceCurrentMap);
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(d->Paths(), (QStringList{sub + QStringLiteral("/a.shp"), sub + QStringLiteral("/b.shp")}));
    EXPECT_EQ(Stored("IMPORTSHP", "FileNameNum"), QStringLiteral("2"));
    EXPECT_EQ(Stored("IMPORTSHP", "FileName0"), QStringLiteral("a.shp"));
    EXPECT_EQ(Stored("IMPORTSHP", "FileName1"), QStringLiteral("b.shp"));
    // Inside the project the folder is kept relative, and read back whole.
    EXPECT_FALSE(zr::IsAbsolutePath(Stored("IMPORTSHP", "FilePath")));
    // A second dialog on the same settings file plays the next run.
    auto again = ImportDialog(VectorImportKind::Shp);
    EXPECT_EQ(again->Folder(), sub + QLatin1Char('/'));
    EXPECT_EQ(again->FileNames(), (QStringList{QStringLiteral("a.shp"), QStringLiteral("b.shp")}));
    // The list is remembered but not the button: a fresh dialog starts from New Map although the
    // last one ended with Current Map.
    EXPECT_EQ(again->Choice(), zr::vectorimport::kImportChoiceNewMap);
    // Other dialogs keep their own sections.
    EXPECT_TRUE(ImportDialog(VectorImportKind::MapInfo)->FileNames().isEmpty());
}

TEST_F(VectorImportDialogs, AFolderOutsideTheProjectIsKeptWhole)
{
    // A folder of its own, so that the path can't be written relative to the project.
    zrtest::ScratchDir elsewhere;
    const QString path = elsewhere.File(QStringLiteral("roads.dxf"));
    opentest::WriteText(path, "x");
    auto d = ImportDialog(VectorImportKind::Dxf);
    zr::ZrUiScript::PushFileAnswer(path);
    d->OnBrowse();
    // DXF takes a single file, and its name is shown without quotes and without a blank behind it.
    EXPECT_EQ(d->NameEdit()->text(), QStringLiteral("roads.dxf"));
    ASSERT_TRUE(d->OnNewMap());
    EXPECT_EQ(Stored("IMPORTDXF", "FileName"), QStringLiteral("roads.dxf"));
    // Both sides get a trailing slash, so the test doesn't depend on whether the stored folder has
    // one.
    EXPECT_EQ(zr::WithTrailingSlash(Stored("IMPORTDXF", "FilePath")), zr::WithTrailingSlash(elsewhere.Path()));
    EXPECT_EQ(ImportDialog(VectorImportKind::Dxf)->Paths(), QStringList{path});
}

TEST_F(VectorImportDialogs, MissingOrNoFilesKeepTheDialogOpen)
{
    // b.wal is not among the files made here: it is to be the first missing one further down.
    opentest::WriteText(File(QStringLiteral("here.dxf")), "x");
    opentest::WriteText(File(QStringLiteral("a.wal")), "x");
    opentest::WriteText(File(QStringLiteral("c.wal")), "x");
    // A typed DXF name is the one tested, remembered and imported.
    {
        auto d = ImportDialog(VectorImportKind::Dxf);
        d->NameEdit()->setText(QStringLiteral("gone.dxf"));
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(d->OnNewMap());
        // The message is the bare file name with the text put straight behind it, without a blank.
        EXPECT_EQ(LastMessage(), QStringLiteral("gone.dxf") + kMissing);
        // The blanks around the name must be cut off before the file is looked for. No folder has
        // been stored, so the name is taken to be in the project folder.
        d->NameEdit()->setText(QStringLiteral(" here.dxf "));
        EXPECT_TRUE(d->OnNewMap());
        EXPECT_EQ(d->Paths(), QStringList{File(QStringLiteral("here.dxf"))});
        EXPECT_EQ(Stored("IMPORTDXF", "FileName"), QStringLiteral("here.dxf"));
    }
    // Nothing chosen: nothing happens, silently.
    for (VectorImportKind kind : {VectorImportKind::Dxf, VectorImportKind::MapGis}) {
        // Made without a settings file, so there is no remembered list to start from.
        auto d = std::make_unique<CDlgImportVector>(kind);
        d->OnInitDialog();
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(d->OnCurrentMap());
        // No message may appear, in contrast to a name whose file is missing.
        EXPECT_EQ(Shown(), 0);
        EXPECT_NE(d->result(), int(QDialog::Accepted));
    }
    // A listed file deleted after Browse: the first missing one is named.
    auto d = ImportDialog(VectorImportKind::MapGis);
    // The scripted picker returns b.wal although no such file exists.
    zr::ZrUiScript::PushFileAnswer(
        QStringList{File(QStringLiteral("a.wal")), File(QStringLiteral("b.wal")), File(QStringLiteral("c.wal"))});
    d->OnBrowse();
    // Now b.wal and c.wal are both missing. The check has to stop at the first of them, so a
    // single message names b.wal and c.wal is not mentioned.
    QFile::remove(File(QStringLiteral("c.wal")));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(d->OnNewMap());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("b.wal") + kMissing});
}

TEST_F(VectorImportDialogs, ADamagedStoredCountReadsOnlyTheStoredNames)
{
    zr::ZrIniFile settings;
    // The largest 32-bit signed number. Reading has to end at the first name that isn't stored,
    // here FileName2, and must not run or reserve room by this count.
    settings.SetString(QStringLiteral("IMPORTMAPINFO"), QStringLiteral("FileNameNum"), QStringLiteral("2147483647"));
    settings.SetString(QStringLiteral("IMPORTMAPINFO"), QStringLiteral("FileName0"), QStringLiteral("a.tab"));
    settings.SetString(QStringLiteral("IMPORTMAPINFO"), QStringLiteral("FileName1"), QStringLiteral("b.mif"));
    settings.SetString(QStringLiteral("IMPORTMAPINFO"), QStringLiteral("FilePath"), QStringLiteral("data"));
    ASSERT_TRUE(settings.SaveAs(ini));
    auto d = ImportDialog(VectorImportKind::MapInfo);
    EXPECT_EQ(d->FileNames(), (QStringList{QStringLiteral("a.tab"), QStringLiteral("b.mif")}));
    // The stored "data" is relative and is completed with the project folder. That folder doesn't
    // exist here, which is no reason to drop it.
    EXPECT_EQ(d->Folder(), File(QStringLiteral("data")) + QLatin1Char('/'));
    // For MapInfo the name box is disabled even when it has names to show.
    EXPECT_FALSE(d->NameEdit()->isEnabled());
}

TEST_F(VectorImportDialogs, EachFormatHasItsCaptionNameBoxAndFileQuestion)
{
    // A box can be read-only and still enabled: Shp and MapGIS show names that can't be typed
    // over, MapInfo's box is disabled as well, and DXF alone takes a typed name. The blank at the
    // start of the MapGIS picker title belongs to the text, since titles are compared exactly.
    const struct {
        VectorImportKind kind;
        const char* caption;
        bool editable;
        bool enabled;
        const char* picker;
    } cases[] = {
        {VectorImportKind::Dxf, "Import DXF File", true, true, "Open AutoCAD File"},
        {VectorImportKind::Shp, "Import Shape File", false, true, "Open ArcGIS Shape file"},
        {VectorImportKind::MapGis, "Import MapGIS File", false, true, " Open MapGIS6.7 ASCII File"},
        {VectorImportKind::MapInfo, "Import MapInfo File", false, false, "Open MapInfo file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        auto d = ImportDialog(c.kind);
        EXPECT_EQ(d->windowTitle(), QLatin1String(c.caption));
        EXPECT_EQ(!d->NameEdit()->isReadOnly(), c.editable);
        EXPECT_EQ(d->NameEdit()->isEnabled(), c.enabled);
        EXPECT_FALSE(d->HelpPath().isEmpty());
        EXPECT_FALSE(d->BrowseButton()->icon().isNull());
        // setText works on read-only and disabled boxes too, so one marker text serves each
        // format.
        d->NameEdit()->setText(QStringLiteral("kept"));
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::PushFileAnswer(QStringList{}); // cancelled: nothing changes
        d->OnBrowse();
        EXPECT_EQ(zr::ZrUiScript::AskedPickers(), QStringList{QLatin1String(c.picker)});
        EXPECT_EQ(d->NameEdit()->text(), QStringLiteral("kept"));
    }
}

TEST_F(VectorImportDialogs, MapNameChecks)
{
    // The rows share one settings file and their order matters. The last accepted row stores
    // roads.MAP, the refused rows after it store nothing, and the dialog opened below the loop has
    // to show that name.
    const struct {
        const char* name;
        const char* scale;
        bool accepted;
        const char* result;  // the name taken
        const char* message; // the message when refused
    } cases[] = {
        {"roads", "", true, "roads.map", nullptr},
        {" roads.map ", "25000", true, "roads.map", nullptr},
        // The extension is compared ignoring case, as for every file type.
        {"roads.MAP", "", true, "roads.MAP", nullptr},
        {".map", "", false, nullptr, "Please output the name of the map!"},
        {"a<b", "", false, nullptr, "File name cannot contains any of the following characters:\\ / : * ? < > |"},
        {"roads", "abc", false, nullptr, nullptr},
        {"", "", false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = NameDialog();
        d->NameEdit()->setText(QLatin1String(c.name));
        d->ScaleEdit()->setText(QLatin1String(c.scale));
        zr::ZrUiScript::ClearRecords();
        EXPECT_EQ(d->OnOK(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(d->GetOutcome(), CDlgImportNewMap::Outcome::Accepted);
            EXPECT_EQ(d->MapPath(), Folder() + QLatin1String(c.result));
            EXPECT_EQ(d->ScaleText(), QLatin1String(c.scale));
            EXPECT_EQ(Stored("IMPORTNewMap", "FileName"), QLatin1String(c.result));
        } else {
            // Cancelled is also the state before any answer, so a refused OK leaves the outcome as
            // it was.
            EXPECT_EQ(d->GetOutcome(), CDlgImportNewMap::Outcome::Cancelled);
            // A refusal has to show exactly one message. Rows without a message text leave just
            // the wording open.
            EXPECT_EQ(Shown(), 1);
            if (c.message)
                EXPECT_EQ(LastMessage(), QLatin1String(c.message));
        }
    }
    // Each opening starts from the remembered name with an empty scale and
    // no outcome; "Back" is an outcome of its own.
    auto d = NameDialog();
    EXPECT_EQ(d->NameEdit()->text(), QStringLiteral("roads.MAP"));
    EXPECT_EQ(d->Folder(), Folder());
    d->OnBack();
    EXPECT_EQ(d->GetOutcome(), CDlgImportNewMap::Outcome::Back);
    // The same object is initialised again, as when the dialog comes up a second time; the outcome
    // Back must not survive that.
    d->OnInitDialog();
    EXPECT_EQ(d->GetOutcome(), CDlgImportNewMap::Outcome::Cancelled);
    EXPECT_TRUE(d->ScaleEdit()->text().isEmpty());
}

TEST_F(VectorImportDialogs, ATakenNameIsAskedAboutAndNoProposesAFreeOne)
{
    // A proposal is made by cutting off the extension and a trailing dash with a number, then
    // trying -1, -2 and so on until a name is free. So roads-7.map gives roads-1.map, and
    // roads.map gives roads-2.map when roads-1.map is taken. In a-b.map the part after the dash is
    // no number and stays, which gives a-b-1.map.
    const struct {
        const char* typed;
        std::vector<const char*> files;
        const char* proposal;
    } cases[] = {
        {"roads", {"roads.map"}, "roads-1.map"},
        {"roads.map", {"roads.map", "roads-1.map"}, "roads-2.map"},
        {"roads-7.map", {"roads-7.map"}, "roads-1.map"},
        {"a-b.map", {"a-b.map"}, "a-b-1.map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The files of the row are put in place before the dialog is used and removed at the end
        // of the row, or they would shift the numbers of the next one.
        for (const char* f : c.files)
            opentest::WriteText(File(QLatin1String(f)), "x");
        auto d = NameDialog();
        d->NameEdit()->setText(QLatin1String(c.typed));
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
        // No keeps the dialog open with the proposal in the box, where the user can still change
        // it.
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(d->NameEdit()->text(), QLatin1String(c.proposal));
        // Just the end is compared, so whatever the message says before the question is left open.
        EXPECT_TRUE(LastMessage().endsWith(kOverwrite));
        EXPECT_EQ(zr::ZrUiScript::ShownCaptions().value(0), QStringLiteral("New Map"));
        // The proposal is free: OK takes it without asking.
        zr::ZrUiScript::ClearRecords();
        EXPECT_TRUE(d->OnOK());
        EXPECT_EQ(Shown(), 0);
        EXPECT_EQ(d->MapName(), QLatin1String(c.proposal));
        for (const char* f : c.files)
            QFile::remove(File(QLatin1String(f)));
    }
}

TEST_F(VectorImportDialogs, YesClosesTheOpenWindowOfThatFileOnly)
{
    const QString path = SaveMap(QStringLiteral("survey.map"));
    ASSERT_TRUE(zr::OpenMapFile(*frame, path));
    // The same name in another folder is another map: no question.
    {
        // Declared before the dialog, so the folder outlives it.
        zrtest::ScratchDir elsewhere;
        auto d = NameDialog();
        zr::ZrUiScript::PushFileAnswer(elsewhere.File(QStringLiteral("survey.map")));
        d->OnBrowse();
        zr::ZrUiScript::ClearRecords();
        EXPECT_TRUE(d->OnOK());
        EXPECT_EQ(Shown(), 0);
        // The window on the project's survey.map stays, because maps are compared by full path and
        // not by name.
        EXPECT_EQ(Windows(zr::kMapFrameMap).size(), 1u);
    }
    auto d = NameDialog();
    zr::ZrUiScript::PushFileAnswer(path);
    d->OnBrowse();
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(d->OnOK());
    // The file exists and is open in a window as well, but a single question covers both.
    EXPECT_EQ(Shown(), 1);
    // The window is gone by the time OnOK returns, so the path is free for the map that will be
    // made there.
    EXPECT_TRUE(Windows(zr::kMapFrameMap).empty());
    EXPECT_EQ(d->MapPath(), path);
}

} // namespace vectorimport_dialog_tests

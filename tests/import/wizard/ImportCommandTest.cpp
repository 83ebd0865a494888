// The main frame's text import command: file checks and when it is offered.
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>

#include "TestSupport.h"
#include "tests/import/ImportTestSandbox.h"
#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "import/wizard/ZrImportCommands.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/import/core/ImportCoreTestSupport.h"

// CheckImportFiles gives two results, the list of files to import and a message. An accepted
// choice returns a list and leaves the message empty; a refused one returns an empty list and
// fills the message. Every case below pins both, so a refusal that still hands back files fails
// here.
TEST(ImportCommandFiles, DuplicatesEmptyAndUnreadableFilesAreLeftOutAndSuffixesMustMatch)
{
    zrtest::ScratchDir dir;
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.File(QString::fromLatin1(name));
        // QFile does not create folders, so the parent of a name such as x.d/plain has to exist
        // before the bytes are written.
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(zrimporttest::WriteBytes(path, bytes));
        return path;
    };
    const QString a = file("a.txt", "1");
    const QString b = file("b.TXT", "2");
    const QString empty = file("e.txt", "");
    const QString csv = file("c.csv", "3");
    // The dot belongs to the folder, and the file itself has no suffix. It must clash with a.txt,
    // yet two entries of it must agree with each other.
    const QString dotted = file("x.d/plain", "4");
    const QString missing = dir.File(QStringLiteral("missing.txt"));
    const QString emptyMessage = QStringLiteral("All Open Files Are Empty!");
    const QString suffixMessage = QStringLiteral("The File Suffix Is Different, Please Reimport!");
    // In the first case the second a.txt, the empty file and the missing one drop out, and b.TXT
    // stays because suffixes are compared without regard to case. In the second the empty file
    // drops out, and .txt against .csv then refuses the whole choice. When no file is left, the
    // message about empty files is used, also for a choice of none.
    struct Case {
        QStringList chosen;
        QStringList expected;
        QString message;
    } cases[] = {
        {{a, a, empty, b, missing}, {a, b}, {}},
        {{empty, a, csv}, {}, suffixMessage},
        {{empty, missing}, {}, emptyMessage},
        {{}, {}, emptyMessage},
        {{dotted, a}, {}, suffixMessage},
        {{dotted, dotted}, {dotted}, {}},
    };
    for (const Case& c : cases) {
        QString message;
        EXPECT_EQ(zr::CheckImportFiles(c.chosen, message), c.expected) << c.chosen.join(' ').toStdString();
        EXPECT_EQ(message, c.message) << c.chosen.join(' ').toStdString();
    }
}


TEST(ImportCommand, OfferedOnlyWhileADatabaseWindowIsOpen)
{
    zrimporttest::SettingsSandbox sandbox;
    zr::ZrScriptedUi scripted;
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->OnCreate());
    frame->resize(900, 600);
    frame->show();
    zr::InstallImportCommands(*frame);
    ASSERT_TRUE(frame->HasCommand(zr::kCmdAsciiImport));

    zr::ZrCommandState state;
    // The return value says that the frame knows the command; whether it can be used now stands in
    // state.enabled. The two are checked apart, because a command that is known but disabled must
    // still answer true here.
    ASSERT_TRUE(frame->OnUpdateCommand(zr::kCmdAsciiImport, state));
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(frame->OnCommand(zr::kCmdAsciiImport)) << "a disabled command does not run";
    EXPECT_TRUE(zr::ZrUiScript::AskedPickers().isEmpty()) << "no file dialog without a database";
    EXPECT_EQ(zr::ActiveDatabaseView(*frame), nullptr);

    auto* window = new zr::ZrChildFrame(zr::ZrDocKind::Database);
    auto* view = new CDlgGridView;
    window->SetView(view);
    frame->AddChildFrame(window);
    window->show();
    // The state is reset so that the enabled flag read next comes from this update and not from
    // the one without a window.
    state = {};
    ASSERT_TRUE(frame->OnUpdateCommand(zr::kCmdAsciiImport, state));
    EXPECT_TRUE(state.enabled);
    // The active view must be the very object put into the window, since the import works on the
    // database of that view.
    EXPECT_EQ(zr::ActiveDatabaseView(*frame), view);

    // The window holds no database yet: the command stops before asking for files.
    EXPECT_FALSE(zr::RunAsciiImportCommand(*frame));
    EXPECT_TRUE(zr::ZrUiScript::AskedPickers().isEmpty());
}

TEST(ImportCommand, AsksForFilesOnTheActiveDatabaseAndChecksThem)
{
    zrimporttest::SettingsSandbox sandbox;
    zr::ZrScriptedUi scripted;
    zrtest::ScratchDir dir;
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->OnCreate());
    frame->show();
    zr::InstallImportCommands(*frame);
    auto* window = new zr::ZrChildFrame(zr::ZrDocKind::Database);
    auto* view = new CDlgGridView;
    // The database file is set before the view enters the window, and OnInitialUpdate runs last;
    // from then on GetDataBase must give a database. The test above leaves out both calls, and its
    // command stops before the file question.
    view->SetDatabaseFile(dir.File(QStringLiteral("survey.zdb")), QStringLiteral("survey"), true);
    window->SetView(view);
    frame->AddChildFrame(window);
    window->show();
    view->OnInitialUpdate();
    ASSERT_NE(view->GetDataBase(), nullptr);
    // The count is taken before the command runs and compared after the loop: no answer below, not
    // even the one that opens the wizard, may add a line to the database.
    const int lines = view->GetDataBase()->GetLineCount();

    const QString txt = dir.File(QStringLiteral("a.txt"));
    const QString csv = dir.File(QStringLiteral("b.csv"));
    ASSERT_TRUE(zrimporttest::WriteBytes(txt, "X Y\n1 2\n"));
    ASSERT_TRUE(zrimporttest::WriteBytes(csv, "X,Y\n1,2\n"));
    // An empty message means that no message box may appear. The lone missing file is reported
    // with the text for empty files, as CheckImportFiles does when nothing is left.
    struct Case {
        QStringList answer;
        QString message;
    } cases[] = {
        {{}, {}},  // Cancel: nothing said
        {{txt, csv}, QStringLiteral("The File Suffix Is Different, Please Reimport!")},
        {{dir.File(QStringLiteral("gone.txt"))}, QStringLiteral("All Open Files Are Empty!")},
        {{txt}, {}},  // the wizard opens; nobody is there to finish it
    };
    for (const Case& c : cases) {
        // Records are cleared for each case, because the checks below compare whole lists: exactly
        // one file question, and either no message or exactly one.
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::PushFileAnswer(c.answer);
        // True means that the command ran. It is expected for a cancelled question and a refused
        // choice too, so it tells nothing about an import.
        EXPECT_TRUE(frame->OnCommand(zr::kCmdAsciiImport));
        EXPECT_EQ(zr::ZrUiScript::AskedPickers(), QStringList{QStringLiteral("Ascii Format Import")});
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), c.message.isEmpty() ? QStringList{} : QStringList{c.message})
            << c.answer.join(' ').toStdString();
    }
    EXPECT_EQ(view->GetDataBase()->GetLineCount(), lines);
}

// Import > Excel and Import > Access are the text wizard, its file question
// starting on workbooks or Access databases; offered as "Ascii" is.
TEST(ImportCommand, ExcelAndAccessOpenTheWizardOnTheirFiles)
{
    zrimporttest::SettingsSandbox sandbox;
    zr::ZrScriptedUi scripted;
    zrtest::ScratchDir dir;
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->OnCreate());
    frame->show();
    zr::InstallImportCommands(*frame);
    const struct {
        int id;
        zr::ImportSourceKind kind;
        const char* caption;
        QStringList firstFilterFiles;  // what the filter the question starts on shows
    } cases[] = {
        {zr::kCmdAsciiImport, zr::ImportSourceKind::Text, "Ascii Format Import", {"*.*"}},
        {zr::kCmdExcelImport, zr::ImportSourceKind::Workbook, "Excel Format Import",
         {"*.xls", "*.xlsx", "*.xlsb", "*.xlsm", "*.ods"}},
        {zr::kCmdAccessImport, zr::ImportSourceKind::Access, "Access Format Import", {"*.mdb", "*.accdb"}},
    };
    for (const auto& c : cases) {
        zr::ZrCommandState state;
        ASSERT_TRUE(frame->OnUpdateCommand(c.id, state)) << c.id;
        EXPECT_FALSE(state.enabled) << c.id << " without a database window";

        // A Qt file filter joins its entries with two semicolons, and the dialog starts on the
        // first entry. The order of the entries therefore decides which files are shown at first.
        const QStringList filters = zr::ImportFileFilter(c.kind).split(QStringLiteral(";;"));
        const QString first = filters.front();
        // Takes the patterns between the brackets: from an entry ending in "(*.mdb *.accdb)" mid
        // leaves "*.mdb *.accdb)", and chopped(1) removes the closing bracket. Splitting at blanks
        // then gives the two patterns.
        const QString inside = first.mid(first.indexOf(u'(') + 1).chopped(1);
        EXPECT_EQ(inside.split(u' '), c.firstFilterFiles) << c.id;
        // Every kind of file stays at hand under the other entries.
        for (const char* pattern : {"*.*", "*.xlsx", "*.ods", "*.mdb", "*.accdb"})
            EXPECT_TRUE(filters.join(u' ').contains(QLatin1String(pattern))) << c.id << pattern;
    }

    auto* window = new zr::ZrChildFrame(zr::ZrDocKind::Database);
    auto* view = new CDlgGridView;
    view->SetDatabaseFile(dir.File(QStringLiteral("survey.zdb")), QStringLiteral("survey"), true);
    window->SetView(view);
    frame->AddChildFrame(window);
    window->show();
    view->OnInitialUpdate();
    for (const auto& c : cases) {
        zr::ZrCommandState state;
        ASSERT_TRUE(frame->OnUpdateCommand(c.id, state));
        EXPECT_TRUE(state.enabled) << c.id;
        zr::ZrUiScript::ClearRecords();
        // An empty answer stands for Cancel, so each command ends after its question and the
        // caption can be checked without a wizard opening.
        zr::ZrUiScript::PushFileAnswer(QStringList{});
        EXPECT_TRUE(frame->OnCommand(c.id));
        EXPECT_EQ(zr::ZrUiScript::AskedPickers(), QStringList{QString::fromLatin1(c.caption)});
    }
}

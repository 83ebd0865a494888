// The main frame's "MT_EDI Import" command: which files go on to the dialog,
// the message naming the files that cannot be read, and the database window
// shown again after the dialog's OK.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QSettings>

#include "TestSupport.h"
#include "tests/import/ImportTestSandbox.h"
#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "import/mt/ui/CDlgImportMTEDI.h"
#include "import/mt/ui/ZrMtEdiImportCommand.h"
#include "import/wizard/ZrImportCommands.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/import/mtui/MtEdiTestSupport.h"


// Takes the import command from its file check to the finished import. The first test calls
// zr::CheckMtEdiFiles directly and compares the returned list with the two values it fills in, the
// files left out and the message. The second builds a main frame, installs the database and import
// commands, and runs the command with a scripted file choice and a modal runner in place of the
// dialog's own event loop. The outcome is then read from three sides: the recorded messages, the
// database of the active window and the model of its grid. The commands have to be installed
// before their state is asked for, and a database window has to be active before the import is
// enabled.
TEST(MtEdiImportCommand, FilesThatCannotBeOpenedAreNamedAndSuffixesMustMatch)
{
    zrtest::ScratchDir dir;
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.File(QString::fromLatin1(name));
        EXPECT_TRUE(zrimporttest::WriteBytes(path, bytes));
        return path;
    };
    // The two suffixes differ in case on purpose: both files must be accepted, so the suffix check
    // has to ignore case.
    const QString a = file("a.edi", ">HEAD\n");
    const QString b = file("b.EDI", ">HEAD\n");
    const QString empty = file("e.edi", "");
    const QString txt = file("c.txt", "x");
    // Only the path is built here and no file is written, so this one fails to open, while e.edi
    // opens but holds nothing.
    const QString missing = dir.File(QStringLiteral("missing.edi"));
    const QString all = QStringLiteral("All Open Files Are Empty!");
    const QString suffix = QStringLiteral("The File Suffix Is Different, Please Reimport!");
    // The first case has six paths with repeats: a and b come back once each in the order chosen,
    // empty and missing are left out once each, and the message stays empty because something is
    // readable. A wrong suffix refuses the whole choice: a is readable, yet nothing is returned
    // and nothing is listed as left out.
    struct Case {
        QStringList chosen;
        QStringList files;
        QStringList leftOut;
        QString message;
    } cases[] = {
        {{a, a, empty, b, missing, missing}, {a, b}, {empty, missing}, {}},
        {{empty, missing}, {}, {empty, missing}, all},
        {{a, txt}, {}, {}, suffix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.join(' ').toStdString());
        QStringList leftOut;
        QString message;
        EXPECT_EQ(zr::CheckMtEdiFiles(c.chosen, leftOut, message), c.files);
        EXPECT_EQ(leftOut, c.leftOut);
        EXPECT_EQ(message, c.message);
    }
}

TEST(MtEdiImportCommand, ImportsIntoTheActiveDatabaseWindowAndShowsItAgain)
{
    zrimporttest::SettingsSandbox sandbox;
    zr::ZrScriptedUi scripted;
    zrtest::ScratchDir dir;
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->OnCreate());
    frame->resize(900, 600);
    frame->show();
    zr::InstallDatabaseCommands(*frame);
    zr::InstallImportCommands(*frame);

    zr::ZrCommandState state;
    ASSERT_TRUE(frame->OnUpdateCommand(zr::kCmdMtEdiImport, state));
    EXPECT_FALSE(state.enabled) << "no database window yet";

    const QString dbPath = dir.File(QStringLiteral("survey.zdb"));
    auto* window = new CChildFrame(frame.get(), dbPath, QStringLiteral("survey.zdb"), true);
    ASSERT_TRUE(window->OnCreateClient());
    frame->AddChildFrame(window);
    window->show();
    frame->ActivateChildFrame(window);
    ZrDataBase* db = window->GetDataBase();
    ASSERT_NE(db, nullptr);
    // Reset, because the query above left enabled at false; the true expected below must come from
    // the second query.
    state = {};
    ASSERT_TRUE(frame->OnUpdateCommand(zr::kCmdMtEdiImport, state));
    EXPECT_TRUE(state.enabled);

    mtuitest::TwoSites sites;
    const QString a = dir.File(QStringLiteral("a.edi"));
    const QString b = dir.File(QStringLiteral("b.edi"));
    const QString empty = dir.File(QStringLiteral("empty.edi"));
    const QString gone = dir.File(QStringLiteral("gone.edi"));
    ASSERT_TRUE(zrimporttest::WriteBytes(a, mtuitest::EdiText(sites.a)));
    ASSERT_TRUE(zrimporttest::WriteBytes(b, mtuitest::EdiText(sites.b)));
    ASSERT_TRUE(zrimporttest::WriteBytes(empty, ""));

    int dialogs = 0;
    QStringList files;
    // The runner stands in for exec() and plays the user. A dialog of another type is rejected
    // without being counted, so dialogs counts MT EDI dialogs alone. It captures locals by
    // reference and is therefore taken out again right after the command.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgImportMTEDI*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        ++dialogs;
        files = dlg->Files();
        // The second callback answers whether to go on; returning true throughout lets the import
        // run to its end.
        dlg->SetProgress({[](const QString&, int) {}, [](long long, long long) { return true; }, [] {}});
        dlg->DataTypeCombo()->setCurrentIndex(0);
        dlg->OnBnClickedOk();
        return dlg->result();
    });
    // Records are cleared first, so the one picker and the one message counted below belong to
    // this run of the command.
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushFileAnswer(QStringList{a, empty, gone, b});
    EXPECT_TRUE(frame->OnCommand(zr::kCmdMtEdiImport));
    zr::ZrModalDialog::SetRunner({});

    EXPECT_EQ(zr::ZrUiScript::AskedPickers(), QStringList{QStringLiteral("MT_EDI Format Import")});
    const QStringList shown = zr::ZrUiScript::ShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(empty) && shown[0].contains(gone)) << shown[0].toStdString();
    EXPECT_EQ(dialogs, 1);
    // The dialog receives only the readable files, in the order chosen: a and b out of a, empty,
    // gone, b.
    EXPECT_EQ(files, (QStringList{a, b}));

    // Two files become two points of a single line, not two lines.
    ASSERT_EQ(db->GetLineCount(), 1);
    EXPECT_EQ(db->GetIndex(), 0);
    EXPECT_EQ(db->GetLine(0)->GetPointCount(), 2);
    // The window shows the new line with its columns.
    ZrGridModel* model = window->GridView()->GetGrid()->GridModel();
    EXPECT_EQ(model->GetContext().line, 0);
    EXPECT_GE(model->ChannelColumns(), db->GetChannelCount());
    EXPECT_EQ(model->DataRows(), 2);

    // Nothing readable: the message, and no dialog.
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushFileAnswer(QStringList{empty, gone});
    EXPECT_TRUE(frame->OnCommand(zr::kCmdMtEdiImport));
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].startsWith(QStringLiteral("All Open Files Are Empty!")));
    EXPECT_EQ(dialogs, 1);
    // An empty tool takes the command's entry out again, so it does not outlast the frame of this
    // test.
    zr::SetDatabaseTool(zr::kCmdMtEdiImport, {});
}

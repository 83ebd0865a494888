// "Insert Text": the text file's path kept by the project's relative rule,
// the file's text decoded as UTF-8 or GBK, the picked corner with twelve
// decimals, "Edit" handing the file to the desktop's editor without
// waiting, and files that cannot be used changing nothing.
#include "app/CMainFrame.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/CDlgTextBlock.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/items/CTextBlock.h"
#include "map/items/ItemsFeedback.h"
#include "map/items/MapItemTypes.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the text command on a main frame with a project folder. Opening a file is redirected into
// the `opened` list, so no real editor starts, and `openerAnswer` decides whether the desktop
// claims to have succeeded.
class LayoutTextBlock : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        MapCommandTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        // Ends in a slash so that tests can append a relative name directly. The frame itself is
        // given the folder without one.
        project = dir.path() + QStringLiteral("/");
        frame->SetProjectLocation(dir.path(), QStringLiteral("p.zr"));
        zr::layout::InstallTextCommands(*frame);
        ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
        doc->SetModifiedFlag(false);
        frame->ActivateChildFrame(window);
        // The last message is shared between tests, so one left by an earlier test could satisfy a
        // check here.
        zr::items::ClearLastMessage();
        // The lambda reads `openerAnswer` at the time of each call, so a test can switch the
        // answer after the dialog is open.
        CMainFrame::SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return openerAnswer;
        });
    }
    void TearDown() override
    {
        // The opener is static and its lambda holds this fixture's address, so it must be removed
        // before the fixture goes away. A pick still running is cancelled while the window exists,
        // and the base is torn down last.
        CMainFrame::SetUrlOpener({});
        zr::MapPickSession::Instance().Cancel();
        MapCommandTest::TearDown();
    }
    QString Ini() const { return frame->GetMapSettingsIniPath(); }
    // Gives null when the command opened no dialog or one of another type, which each test checks
    // first.
    CDlgTextBlock* OpenBlock()
    {
        return dynamic_cast<CDlgTextBlock*>(
            CatchDialog([&] { return frame->OnCommand(zr::document::kCmdInsertText); }, true));
    }
    // Creates missing folders first, since paths such as "notes/a.txt" name one that does not
    // exist yet. The file is closed when `f` goes out of scope, so the bytes are on disk when the
    // caller continues.
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Chooses `path` through "Browse" and fills the rest.
    static void Fill(CDlgTextBlock& dlg, const QString& path)
    {
        // The answer must be queued before OnBrowse, which takes it in place of showing a file
        // chooser.
        zr::ZrUiScript::PushFileAnswer(path);
        dlg.OnBrowse();
        dlg.XEdit()->setText(QStringLiteral("3"));
        dlg.YEdit()->setText(QStringLiteral("20"));
    }
    // Returns the text of each annotation in the named layer. A missing layer and one that is no
    // text block both give an empty list, so a comparison with the expected lines fails without a
    // crash.
    std::vector<QString> Lines(const QString& layer) const
    {
        std::vector<QString> out;
        const auto* block = dynamic_cast<const zr::items::CTextBlock*>(doc->GetBasemap()->FindGroup(layer));
        if (block)
            for (int i = 0; i < block->GetAnnoteCount(); ++i)
                out.push_back(block->GetAnnote(i)->GetText());
        return out;
    }
    int GroupCount() const { return doc->GetBasemap()->GetGroupCount(); }

    QString project;
    std::vector<QUrl> opened;
    bool openerAnswer = true;
};

} // namespace

// Inside the project folder the path is kept relative and read back
// absolute; outside, or a network path, it stays as it is.
TEST_F(LayoutTextBlock, ThePathIsKeptByTheProjectsRelativeRule)
{
    // A second temporary folder lies outside the project, so its files have no relative form and
    // must be stored with their full path.
    QTemporaryDir elsewhere;
    const QString inside = project + QStringLiteral("notes/a.txt");
    const QString outside = elsewhere.path() + QStringLiteral("/b.txt");
    const struct {
        QString path;
        QString stored;
    } cases[] = {
        {inside, QStringLiteral("notes/a.txt")},
        {outside, outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_NO_FATAL_FAILURE(WriteFile(c.path, "line one\r\nline two\r\n"));
        QPointer<CDlgTextBlock> dlg = OpenBlock();
        ASSERT_FALSE(dlg.isNull());
        Fill(*dlg, c.path);
        dlg->accept();
        // The deferred deletion is delivered by hand, after which the QPointer turns null and
        // proves that the accepted dialog was destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dlg.isNull());
        zr::ZrIniFile ini(Ini());
        EXPECT_EQ(ini.GetString(QStringLiteral("TEXT_BLOCK"), QStringLiteral("FileFullName")), c.stored);
        EXPECT_EQ(ini.GetString(QStringLiteral("TEXT_BLOCK"), QStringLiteral("FileName")),
                  QFileInfo(c.path).fileName());
        // Reading back joins the stored relative path to the project folder, so "notes/a.txt"
        // becomes the full path again.
        EXPECT_EQ(CDlgTextBlock::ReadBlockParams(Ini(), project).FileFullName, c.path);
        // Each CR LF becomes a single line feed that stays at the end of its line. The final line
        // break does not produce an empty third line.
        const std::vector<QString> want = {QStringLiteral("line one\n"), QStringLiteral("line two\n")};
        // The layer takes the file's bare name, without its folder.
        EXPECT_EQ(Lines(QFileInfo(c.path).fileName()), want);
        const auto* block =
            dynamic_cast<const zr::items::CTextBlock*>(doc->GetBasemap()->FindGroup(QFileInfo(c.path).fileName()));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetTextParam().FileFullName, c.path);
        EXPECT_EQ(block->GetTextParam().X, 3.0);
        EXPECT_TRUE(doc->IsModified());

        // The dialog opens again on the same file.
        dlg = OpenBlock();
        ASSERT_FALSE(dlg.isNull());
        EXPECT_EQ(dlg->FilePath(), c.path);
        dlg->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Stored texts read back: a network path is absolute, not the project's.
    const struct {
        // An empty entry must stay empty and not turn into the project folder itself. Since every
        // string ends with an empty one, that row rests on the startsWith check.
        const char* stored;
        QString path;
    } reads[] = {
        {"FileFullName=notes/a.txt", inside},
        {"FileFullName=", QString()},
        {"FileFullName=//server/share/c.txt", QStringLiteral("/server/share/c.txt")},
        {"FileFullName=\\\\server\\share\\c.txt", QStringLiteral("/server/share/c.txt")},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.stored);
        // This replaces the whole settings file, so height, line spacing and font have no entries
        // and the checks below see their defaults.
        ASSERT_NO_FATAL_FAILURE(WriteFile(Ini(), QByteArray("[TEXT_BLOCK]\r\n") + r.stored + "\r\n"));
        const zr::items::TextBlockParam p = CDlgTextBlock::ReadBlockParams(Ini(), project);
        // Just the end is compared, so a network path passes with either one or two leading
        // slashes, while backslashes must have become forward ones.
        EXPECT_TRUE(p.FileFullName.endsWith(r.path)) << p.FileFullName.toStdString();
        EXPECT_EQ(p.FileFullName.startsWith(project), r.path == inside);
        EXPECT_EQ(p.Height, 2.5);
        EXPECT_EQ(p.LineSpacing, 2.0);
        EXPECT_EQ(p.Font, QStringLiteral("Arial"));
    }
}

TEST_F(LayoutTextBlock, GbkAndUtf8FilesReadRight)
{
    // Mixes Chinese characters with plain ASCII. The ASCII part has the same bytes in both
    // encodings, so the Chinese part is what shows whether the right one was chosen.
    const QString text = QString::fromUtf8("\u6d4b\u7ebf L1000 \u78c1\u5f02\u5e38");
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"gbk.txt", zr::UnicodeToGbk(text) + "\r\nend"},
        {"utf8.txt", text.toUtf8() + "\r\nend"},
    };
    // Neither file starts with a byte order mark, so the encoding has to be found from the bytes
    // alone.
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = project + QString::fromLatin1(f.name);
        ASSERT_NO_FATAL_FAILURE(WriteFile(path, f.bytes));
        QPointer<CDlgTextBlock> dlg = OpenBlock();
        ASSERT_FALSE(dlg.isNull());
        Fill(*dlg, path);
        dlg->accept();
        // The last line has no line break in the file and so gets no line feed, unlike the first.
        const std::vector<QString> want = {text + QLatin1Char('\n'), QStringLiteral("end")};
        EXPECT_EQ(Lines(QString::fromLatin1(f.name)), want);
    }
}

// The picked map point becomes the page position with twelve decimals.
TEST_F(LayoutTextBlock, ThePickedCornerShowsTwelveDecimals)
{
    zr::CDlgMapView* view = window->GetMapView();
    ASSERT_NE(view, nullptr);
    // Lets pending show and paint events run, so the view has its size and transform before the
    // click.
    QTest::qWait(50);
    QPointer<CDlgTextBlock> dlg = OpenBlock();
    ASSERT_FALSE(dlg.isNull());
    ASSERT_TRUE(dlg->OnLocation());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(),
              QStringLiteral("Please use the mouse to locate the upper left corner of the text box"));
    EXPECT_FALSE(dlg->isVisible());
    const QPoint at(90, 70);
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(dlg->isVisible());
    const zr::model::MapDrawContext* dc = doc->GetBasemap()->GetDrawContext();
    // Repeats the conversion from window pixels to map units and then to page units, with the
    // basemap's own draw context, to get the expected position.
    const zr::model::D2DPoint page = dc->MapToPage(dc->DeviceToMap(at));
    EXPECT_EQ(dlg->XEdit()->text(), zr::Format("%0.12f", page.x));
    EXPECT_EQ(dlg->YEdit()->text(), zr::Format("%0.12f", page.y));
    // Takes everything after the first point and counts it. A value such as 10.5 has to be written
    // out as 10.500000000000.
    EXPECT_EQ(dlg->XEdit()->text().section(QLatin1Char('.'), 1).size(), 12);

    // Esc during the next pick keeps the fields.
    const QString x = dlg->XEdit()->text();
    ASSERT_TRUE(dlg->OnLocation());
    // The key goes to the viewport, as the click did, since the dialog is hidden while a pick
    // runs.
    QTest::keyClick(view->Viewport(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->XEdit()->text(), x);
    dlg->reject();
}

TEST_F(LayoutTextBlock, EditHandsTheFileToTheDesktopsEditor)
{
    QPointer<CDlgTextBlock> dlg = OpenBlock();
    ASSERT_FALSE(dlg.isNull());
    // No file chosen: nothing happens.
    zr::ZrUiScript::ClearRecords();
    // An empty field is no error: OnEdit returns false without a message and without calling the
    // opener.
    EXPECT_FALSE(dlg->OnEdit());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());

    dlg->FileEdit()->setText(QStringLiteral("gone.txt"));
    EXPECT_FALSE(dlg->OnEdit());
    EXPECT_TRUE(opened.empty());
    // The message repeats the name as typed, not the full path. value(0) gives an empty string if
    // nothing was shown, so a missing message fails the check without a crash.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("File gone.txt not found!"));

    const QString path = project + QStringLiteral("notes.txt");
    ASSERT_NO_FATAL_FAILURE(WriteFile(path, "a\r\n"));
    // A bare name is looked up in the project folder, so the opener receives the full path as a
    // file URL.
    dlg->FileEdit()->setText(QStringLiteral("notes.txt"));
    EXPECT_TRUE(dlg->OnEdit());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path));
    EXPECT_TRUE(dlg->isVisible()) << "the dialog does not wait for the editor";

    // The file still exists, so this failure comes from the opener alone and must give a different
    // message from the one for a missing file.
    openerAnswer = false;
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg->OnEdit());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("There is no associated application!"));
    dlg->reject();
}

// A missing file, one the block refuses, a typed value out of range or a
// layer of the name that is no text block keep the dialog open and change nothing.
TEST_F(LayoutTextBlock, FilesThatCannotBeUsedChangeNothing)
{
    // One dialog is kept through all the refusals. Each step mends the previous fault, so the next
    // accept gets as far as the next check.
    const int groups = GroupCount();
    QPointer<CDlgTextBlock> dlg = OpenBlock();
    ASSERT_FALSE(dlg.isNull());
    dlg->FileEdit()->setText(QStringLiteral("missing.txt"));
    dlg->XEdit()->setText(QStringLiteral("1"));
    dlg->YEdit()->setText(QStringLiteral("1"));
    zr::ZrUiScript::ClearRecords();
    dlg->accept();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("File missing.txt not found!"));

    const QString big = project + QStringLiteral("big.txt");
    // Ten bytes over the limit is enough to be refused. This refusal is reported through the
    // items' own last message, not through the dialog's message list.
    ASSERT_NO_FATAL_FAILURE(WriteFile(big, QByteArray(zr::items::CTextBlock::kMaxFileBytes + 10, 'x')));
    dlg->FileEdit()->setText(QStringLiteral("big.txt"));
    dlg->accept();
    EXPECT_TRUE(zr::items::LastMessage().contains(QStringLiteral("too large"))) << zr::items::LastMessage().toStdString();

    const QString fine = project + QStringLiteral("fine.txt");
    ASSERT_NO_FATAL_FAILURE(WriteFile(fine, "ok\r\n"));
    dlg->FileEdit()->setText(QStringLiteral("fine.txt"));
    // Both values lie just outside the allowed range of 0 to 10000, one at each end.
    for (const char* height : {"-1", "10001"}) {
        dlg->HeightEdit()->setText(QString::fromLatin1(height));
        zr::ZrUiScript::ClearRecords();
        dlg->accept();
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("Please enter a number between 0 and 10000."))
            << height;
    }
    // A valid height lets the next accept pass the number check and reach the check on the layer.
    dlg->HeightEdit()->setText(QStringLiteral("3"));
    // A plain group now holds the name the new block would take. It must be refused and not
    // overwritten, since it may hold other drawing.
    doc->GetBasemap()->AddGroupToView(QStringLiteral("fine.txt"), std::make_unique<zr::model::CBaseGroup>(), true);
    // Counted after the plain group is added, so a block added by the refused accept would show as
    // one more.
    const int withPlain = GroupCount();
    zr::ZrUiScript::ClearRecords();
    dlg->accept();
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().value(0).contains(QStringLiteral("is not a text block")));

    ASSERT_FALSE(dlg.isNull());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(GroupCount(), withPlain);
    EXPECT_EQ(withPlain, groups + 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(QFile::exists(Ini())) << "nothing kept until a block is drawn";
    dlg->reject();
}

// Files of one name in two folders share one block: the second updates it.
TEST_F(LayoutTextBlock, ASecondFileOfTheSameNameUpdatesTheBlock)
{
    const QString first = project + QStringLiteral("one/notes.txt");
    const QString second = project + QStringLiteral("two/notes.txt");
    ASSERT_NO_FATAL_FAILURE(WriteFile(first, "first"));
    ASSERT_NO_FATAL_FAILURE(WriteFile(second, "second"));
    // Both paths end in "notes.txt", so the second pass meets the layer that the first one made.
    for (const QString& path : {first, second}) {
        QPointer<CDlgTextBlock> dlg = OpenBlock();
        ASSERT_FALSE(dlg.isNull());
        Fill(*dlg, path);
        dlg->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The new text replaces the old one entirely; lines are not appended.
    const std::vector<QString> want = {QStringLiteral("second")};
    EXPECT_EQ(Lines(QStringLiteral("notes.txt")), want);
    // Looking a layer up by name yields a single group, so a duplicate could go unnoticed there.
    // Walking through all groups shows that the name occurs once.
    int blocks = 0;
    for (int i = 0; i < GroupCount(); ++i)
        blocks += doc->GetBasemap()->GetGroupAt(i)->name == QStringLiteral("notes.txt") ? 1 : 0;
    EXPECT_EQ(blocks, 1);
}

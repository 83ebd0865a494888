// The paper template and paper editors over tables written in a temporary
// user folder: the built-in rows are locked, millimetres in the fields become
// centimetres in the file, names are unique ignoring case, and the preview
// draws the turned paper.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>

#include "map/dialogs/newmap/CDlgPaperTemplates.h"
#include "map/model/PaperTables.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

using namespace zr::model;

namespace {

// Runs the paper and template dialogs without showing them: each test calls their handlers
// directly and checks the widgets, the table in memory, or a fresh table read from disk. SetUp
// writes one set of tables, 47 papers and 13 templates, into a program folder below a temporary
// root. Folders, language, scripted messages and the dialog runner are process-wide, so TearDown
// puts them back before the next test.
class PaperTemplateDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        SetMapProgramFolder(m_root.path() + QStringLiteral("/program"));
        SetMapUserFolder(m_root.path() + QStringLiteral("/user"));
        QDir().mkpath(m_root.path() + QStringLiteral("/program"));
        QDir().mkpath(m_root.path() + QStringLiteral("/user"));
        zr::ZrUiScript::SetScripted(true);
        QByteArray papers = "Media,Width,Height\r\n";
        // Gives P0 to P46, 20 to 66 cm wide and 30 cm high. The tab before the width must be
        // skipped by the reader: P46 has to come out as 66.
        for (int i = 0; i < 47; ++i)
            papers += "P" + QByteArray::number(i) + ",\t" + QByteArray::number(20 + i) + ",30\r\n";
        QByteArray templates =
            "template,Rotation,paperName,in_Top,in_Bottom,in_Left,in_Right,out_Top,out_Bottom,out_Left,out_Right,frameSize,DataExtend\r\n";
        // Gives T0 to T12. They name their paper "p0" while the paper table has "P0", so finding
        // it depends on ignoring case.
        for (int i = 0; i < 13; ++i)
            templates += "T" + QByteArray::number(i) + ",0,p0,1,1,1,1,1,1,1,1,0.2,0\r\n";
        // The language decides which of the two files is read, so both get the same rows.
        for (const char* name : {"PaperTemplate.ini", "PaperTemplateEN.ini"})
            Write(QString::fromLatin1(name), templates);
        Write(QStringLiteral("PaperSize.ini"), papers);
    }
    void TearDown() override
    {
        // A runner may hold references to a test's locals, so it must not outlive the test.
        // Language 1 gives the English texts that the other tests compare with.
        zr::ZrOpenDialog::SetRunner({});
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(false);
        SetMapProgramFolder(QString());
        SetMapUserFolder(QString());
    }
    void Write(const QString& name, const QByteArray& bytes)
    {
        // Writes to the program folder, never the user folder. The file is closed when f goes out
        // of scope, so a dialog opened afterwards reads all the bytes. A failed ASSERT here leaves
        // only this helper, not the calling test.
        QFile f(m_root.path() + QStringLiteral("/program/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray ReadUserFile(const QString& name) const
    {
        QFile f(m_root.path() + QStringLiteral("/user/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_root;
};

TEST_F(PaperTemplateDialogs, BuiltInRowsAreLocked)
{
    CDlgTemplateEdit edit;
    edit.OnInitDialog();
    CDlgPaperEdit paper;
    paper.OnInitDialog();
    // Each pair sits on the border of the locked rows: templates 0 to 11 and papers 0 to 45 are
    // built in, and the next index is the first that may be changed.
    struct Case { int index; bool enabled; };
    for (const Case c : {Case{11, false}, Case{12, true}}) {
        edit.ShowTemplate(c.index);
        EXPECT_EQ(edit.ModifyButton()->isEnabled(), c.enabled) << c.index;
        EXPECT_EQ(edit.DeleteButton()->isEnabled(), c.enabled) << c.index;
    }
    for (const Case c : {Case{45, false}, Case{46, true}}) {
        paper.ShowPaper(c.index);
        EXPECT_EQ(paper.ModifyButton()->isEnabled(), c.enabled) << c.index;
        EXPECT_EQ(paper.DeleteButton()->isEnabled(), c.enabled) << c.index;
    }
    // A locked row is not changed even when the handler is called directly.
    edit.ShowTemplate(11);
    // 99 mm would be stored as 9.9 cm; the table must still hold the 1.0 from the file. The
    // disabled button cannot stop a direct call, so OnModify has to check the row itself.
    edit.LengthEdit(0)->setText(QStringLiteral("99"));
    edit.OnModify();
    EXPECT_DOUBLE_EQ(edit.Table().GetAt(11)->out_Top, 1.0);
}

TEST_F(PaperTemplateDialogs, MillimetresTypedAreCentimetresStoredAndListed)
{
    CDlgTemplateEdit edit;
    edit.OnInitDialog();
    edit.ShowTemplate(12);
    EXPECT_EQ(edit.PaperCombo()->currentText(), QStringLiteral("P0")); // matched ignoring case
    // The fields hold millimetres and the table centimetres, so 25 becomes 25 / 10 = 2.5.
    edit.LengthEdit(0)->setText(QStringLiteral("25")); // outer top
    edit.LengthEdit(8)->setText(QStringLiteral("25")); // border spacing
    edit.NameEdit()->setText(QStringLiteral("Renamed"));
    edit.OnModify();
    const ZrTemplate* t = edit.Table().GetAt(12);
    EXPECT_DOUBLE_EQ(t->out_Top, 2.5);
    EXPECT_DOUBLE_EQ(t->frameSize, 2.5);
    EXPECT_EQ(t->name, QStringLiteral("T12")); // Modify keeps the name
    const QTreeWidgetItem* row = edit.List()->topLevelItem(12);
    // The list mixes units: the margins in column 3 are centimetres with six decimals, while the
    // spacing in column 5 is shown in millimetres, as typed.
    EXPECT_EQ(row->text(3), QStringLiteral("2.500000,1.000000,1.000000,1.000000"));
    EXPECT_EQ(row->text(5), QStringLiteral("25"));
    // Saved at once: a fresh table reads the change.
    PaperTemplateTable fresh;
    EXPECT_DOUBLE_EQ(fresh.GetAt(12)->out_Top, 2.5);
}

TEST_F(PaperTemplateDialogs, NamesDifferingOnlyInCaseAreRefused)
{
    CDlgTemplateEdit edit;
    edit.OnInitDialog();
    edit.ShowTemplate(12);
    // Differs from the existing T3 only in case, so OnAdd must leave the count at 13.
    edit.NameEdit()->setText(QStringLiteral("t3"));
    edit.OnAdd();
    EXPECT_EQ(edit.Table().GetCount(), 13);
    // Stops the test here if no message was recorded, because last() must not be called on an
    // empty list.
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(),
              QStringLiteral("The template t3 already exists, please rename the template!"));

    CDlgPaperEdit paper;
    paper.OnInitDialog();
    paper.NameEdit()->setText(QStringLiteral("p46"));
    paper.OnAdd();
    EXPECT_EQ(paper.Table().GetCount(), 47);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(),
              QStringLiteral("The paper p46 already exists, please change the paper name!"));
}

TEST_F(PaperTemplateDialogs, TurnedTemplatePreviewsTheSwappedPaper)
{
    CChartTemplatePerview preview;
    // 220 less a border of 10 pixels on each side leaves 200, so the drawing starts at x = 10 and
    // y = 10.
    preview.resize(220, 220); // drawing area 200 x 200
    ZrTemplate t;
    t.paperName = QStringLiteral("P0"); // 20 x 30 cm as stored
    t.Rotation = 1;                     // drawn 30 wide, 20 high
    preview.SetTemplate(t);
    preview.DrawPreview();
    const QImage& img = preview.Image();
    // Scale 200/30; 20 cm high -> 133.3 pixels, centred vertically from y = 43.3.
    auto darkish = [&](int x, int y) { return qGray(img.pixel(x, y)) < 255; };
    // The top edge is at 10 + (200 - 133.3) / 2 = 43.3 and the bottom edge at 43.3 + 133.3 =
    // 176.7. Both fall between pixel rows, so a mark in either neighbouring row counts.
    EXPECT_TRUE(darkish(110, 43) || darkish(110, 44)) << "top edge of the turned paper";
    EXPECT_TRUE(darkish(110, 176) || darkish(110, 177)) << "bottom edge";
    EXPECT_TRUE(darkish(10, 110));
    // Rows 20 and 190 lie outside the turned paper, which covers 43.3 to 176.7. Drawn upright, the
    // 30 cm side would fill y = 10 to 210 and take in both rows.
    EXPECT_EQ(img.pixel(110, 20), qRgb(255, 255, 255)) << "upright paper would reach here";
    EXPECT_EQ(img.pixel(110, 190), qRgb(255, 255, 255));
}

TEST_F(PaperTemplateDialogs, DamagedTemplateFileChangesNothing)
{
    CDlgTemplateManager chooser;
    // Set before OnInitDialog fills the list; the same index must come back from OnOK at the end.
    chooser.SetCurrentIndex(2);
    chooser.OnInitDialog();
    ASSERT_EQ(chooser.NameCombo()->count(), 13);
    // Both language files are spoiled after the chooser has loaded its 13 rows, so only a new read
    // can meet the damage.
    Write(QStringLiteral("PaperTemplate.ini"), "garbage\r\n");
    Write(QStringLiteral("PaperTemplateEN.ini"), "garbage\r\n");
    // A failed Reload returns false and keeps the rows already loaded, which is why OnOK still
    // finds template 2 below.
    EXPECT_FALSE(chooser.Table().Reload());
    EXPECT_EQ(chooser.Table().GetCount(), 13);
    EXPECT_TRUE(chooser.OnOK());
    EXPECT_EQ(chooser.CurrentIndex(), 2);

    // Read again after the editor closes: said so, the list kept.
    zr::ZrOpenDialog::SetRunner([](QDialog& dialog) { dialog.accept(); });
    chooser.OnEdit();
    EXPECT_EQ(chooser.NameCombo()->count(), 13);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().last().startsWith(QStringLiteral("File PaperTemplateEN.ini holds no table")));
}

// The chooser opens without waiting; "Edit" opens the template editor and
// "New Paper" the paper editor the same way, and each holder reads its table
// again when the nested dialog closes.
TEST_F(PaperTemplateDialogs, ChooserEditorAndPaperEditorChainWithoutWaiting)
{
    int openedPaperEditors = 0;
    // The runner is called for every dialog opened, and so runs nested within itself: the
    // chooser's OnEdit brings the template editor here, whose OnNewPaper brings the paper editor.
    // Each branch plays the user for one kind of dialog and closes it, innermost first.
    zr::ZrOpenDialog::SetRunner([&](QDialog& dialog) {
        if (auto* paper = dynamic_cast<CDlgPaperEdit*>(&dialog)) {
            ++openedPaperEditors;
            // This index was picked in the template editor's paper list just before OnNewPaper, so
            // the choice is handed down to the paper editor.
            EXPECT_EQ(paper->CurrentIndex(), 2);
            paper->NameEdit()->setText(QStringLiteral("Wide"));
            paper->WidthEdit()->setText(QStringLiteral("600"));
            paper->HeightEdit()->setText(QStringLiteral("300"));
            paper->OnAdd();
            EXPECT_EQ(paper->CurrentIndex(), 2); // adding does not move to the new paper
            paper->accept();
        } else if (auto* edit = dynamic_cast<CDlgTemplateEdit*>(&dialog)) {
            EXPECT_EQ(edit->CurrentIndex(), 12);
            edit->PaperCombo()->setCurrentIndex(2);
            // The paper editor has been run and closed by the time this returns, so the longer
            // list can be checked at once: 47 papers and the new one make 48, with the old choice
            // kept.
            edit->OnNewPaper();
            ASSERT_EQ(edit->PaperCombo()->count(), 48); // read again after the paper editor
            EXPECT_EQ(edit->PaperCombo()->currentIndex(), 2);
            edit->NameEdit()->setText(QStringLiteral("On Wide"));
            // The added paper comes last, at index 47 of 48.
            edit->PaperCombo()->setCurrentIndex(47);
            edit->OnAdd();
            edit->accept();
        } else if (auto* chooser = dynamic_cast<CDlgTemplateManager*>(&dialog)) {
            EXPECT_EQ(chooser->NameCombo()->currentIndex(), 12);
            chooser->OnEdit();
            // An ASSERT inside the lambda leaves only the lambda; the dialog would then stay
            // unaccepted and the checks after OpenTemplateManager would fail as well.
            ASSERT_EQ(chooser->NameCombo()->count(), 14); // the added template listed
            EXPECT_EQ(chooser->NameCombo()->currentIndex(), 12);
            chooser->NameCombo()->setCurrentIndex(13);
            // OnOK only says whether the choice is valid; closing the dialog is a separate step.
            if (chooser->OnOK())
                chooser->accept();
        }
    });
    // Neither value can be a real outcome, so a callback that never ran shows up in the checks.
    int result = -1, chosen = -1;
    zr::newmap::OpenTemplateManager(nullptr, 12, [&](int r, int index) {
        result = r;
        chosen = index;
    });
    EXPECT_EQ(openedPaperEditors, 1);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(chosen, 13);
    // New table objects read the files again, which proves that both nested editors saved their
    // rows.
    PaperTemplateTable templates;
    ASSERT_EQ(templates.GetCount(), 14);
    EXPECT_EQ(templates.GetAt(13)->paperName, QStringLiteral("Wide"));
    PaperSizeTable papers;
    ASSERT_NE(papers.FindPaper(QStringLiteral("wide")), nullptr);
    EXPECT_DOUBLE_EQ(papers.FindPaper(QStringLiteral("wide"))->Width, 60.0);
    // The template was added after the paper, yet the paper's message is still the last one:
    // adding a template succeeds without a message.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("Paper Wide has been successfully added!"));

    // Closed without OK: the caller's index comes back.
    zr::ZrOpenDialog::SetRunner([](QDialog& dialog) { dialog.reject(); });
    zr::newmap::OpenTemplateManager(nullptr, 4, [&](int r, int index) {
        result = r;
        chosen = index;
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(chosen, 4);
    // No event loop runs in this test, so objects waiting on deleteLater have to be destroyed by
    // hand, here while the temporary folders still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "Modify" renames a paper, even to a name another paper has; it never renames a template.
TEST_F(PaperTemplateDialogs, ModifyRenamesPapersOnly)
{
    CDlgPaperEdit paper;
    paper.OnInitDialog();
    paper.ShowPaper(46);
    // P3 is already the paper at index 3. The size fields stay as ShowPaper filled them, so the
    // width must remain 66 cm.
    paper.NameEdit()->setText(QStringLiteral("P3"));
    paper.OnModify();
    EXPECT_EQ(paper.Table().GetAt(46)->Media, QStringLiteral("P3"));
    EXPECT_EQ(paper.List()->topLevelItem(46)->text(0), QStringLiteral("P3"));
    EXPECT_EQ(paper.List()->topLevelItem(46)->text(1), QStringLiteral("660")); // 66 cm listed in mm
}

// A wrongly headed file: said so, "Add" off, and the file is left as it was.
TEST_F(PaperTemplateDialogs, UnreadableTableFilesAreReportedAndNotWrittenOver)
{
    // The data row looks usable; only the header is wrong, so the header alone must cause the
    // refusal.
    const QByteArray junk = "no,header,here\r\nA,1,2\r\n";
    Write(QStringLiteral("PaperTemplateEN.ini"), junk);
    Write(QStringLiteral("PaperSize.ini"), junk);
    struct Case {
        const char* what;
        // Opens the editor, tries to add a row and returns the "Add" button. The editors are
        // declared outside the lambdas so that the button is still alive when it is checked.
        std::function<QPushButton*()> open;
        const char* file;
    };
    CDlgTemplateEdit edit;
    CDlgPaperEdit paper;
    const Case cases[] = {
        {"template editor", [&] { edit.OnInitDialog(); edit.NameEdit()->setText(QStringLiteral("X"));
                                  // Called directly because the button is disabled. The name is
                                  // filled in so that an empty field cannot be the reason for the
                                  // refusal.
                                  edit.OnAdd(); return edit.AddButton(); },
         "PaperTemplateEN.ini"},
        {"paper editor", [&] { paper.OnInitDialog(); paper.NameEdit()->setText(QStringLiteral("X"));
                               paper.WidthEdit()->setText(QStringLiteral("1"));
                               paper.HeightEdit()->setText(QStringLiteral("1"));
                               paper.OnAdd(); return paper.AddButton(); },
         "PaperSize.ini"},
    };
    for (const Case& c : cases) {
        const qsizetype before = zr::ZrUiScript::ShownMessages().size();
        QPushButton* add = c.open();
        EXPECT_EQ(add->text(), QStringLiteral("Add")) << c.what;
        EXPECT_FALSE(add->isEnabled()) << c.what;
        // Exactly one message for opening and adding together: the unreadable file is reported
        // once, not again by the failed add.
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), before + 1) << c.what;
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().last().startsWith(QStringLiteral("File ") + c.file)) << c.what;
        // Changed tables are saved in the user folder, where the test put nothing, so a file there
        // would mean that OnAdd had saved.
        EXPECT_FALSE(QFile::exists(m_root.path() + QStringLiteral("/user/") + c.file)) << c.what;
    }
}

TEST_F(PaperTemplateDialogs, ChineseTextsAndChineseTemplateFile)
{
    // Must come before the editor is opened, since the language decides both the texts and which
    // template file is read.
    zr::SetLanguage(0);
    CDlgTemplateEdit edit;
    edit.OnInitDialog(); // reads PaperTemplate.ini
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("编辑地图模板"));
    EXPECT_EQ(edit.RotationCombo()->itemText(1), QStringLiteral("纵向"));
    edit.ShowTemplate(12);
    edit.NameEdit()->setText(QStringLiteral("t1"));
    edit.OnAdd();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("模板t1已存在，请重新命名模板！"));
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions().last(), QStringLiteral("提示！"));
    CDlgTemplateManager chooser;
    chooser.OnInitDialog();
    // Removes the row from the table but not from the combo box, which still has 13 entries. Index
    // 12 can therefore be chosen although the table now ends at 11, and OnOK must refuse it.
    chooser.Table().Remove(chooser.Table().GetAt(12));
    chooser.NameCombo()->setCurrentIndex(12);
    EXPECT_FALSE(chooser.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("该模板不存在！"));
}

} // namespace

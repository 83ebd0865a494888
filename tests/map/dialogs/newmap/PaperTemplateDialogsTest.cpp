// The paper template and paper editors over tables written in a temporary
// user folder: the built-in rows are locked, millimetres in the fields become
// centimetres in the file, names are unique ignoring case, and the preview
// draws the turned paper.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "map/dialogs/newmap/CDlgPaperTemplates.h"
#include "map/model/PaperTables.h"
#include "platform/ui/ZrUiSeams.h"

using namespace zr::model;

namespace {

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
        for (int i = 0; i < 47; ++i)
            papers += "P" + QByteArray::number(i) + ",\t" + QByteArray::number(20 + i) + ",30\r\n";
        QByteArray templates =
            "template,Rotation,paperName,in_Top,in_Bottom,in_Left,in_Right,out_Top,out_Bottom,out_Left,out_Right,frameSize,DataExtend\r\n";
        for (int i = 0; i < 13; ++i)
            templates += "T" + QByteArray::number(i) + ",0,p0,1,1,1,1,1,1,1,1,0.2,0\r\n";
        for (const char* name : {"PaperTemplate.ini", "PaperTemplateEN.ini"})
            Write(QString::fromLatin1(name), templates);
        Write(QStringLiteral("PaperSize.ini"), papers);
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        SetMapProgramFolder(QString());
        SetMapUserFolder(QString());
    }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_root.path() + QStringLiteral("/program/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_root;
};

TEST_F(PaperTemplateDialogs, BuiltInRowsAreLocked)
{
    CDlgTemplateEdit edit;
    edit.OnInitDialog();
    CDlgPaperEdit paper;
    paper.OnInitDialog();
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
    edit.LengthEdit(0)->setText(QStringLiteral("25")); // outer top
    edit.LengthEdit(8)->setText(QStringLiteral("25")); // border spacing
    edit.NameEdit()->setText(QStringLiteral("Renamed"));
    edit.OnModify();
    const ZrTemplate* t = edit.Table().GetAt(12);
    EXPECT_DOUBLE_EQ(t->out_Top, 2.5);
    EXPECT_DOUBLE_EQ(t->frameSize, 2.5);
    EXPECT_EQ(t->name, QStringLiteral("T12")); // Modify keeps the name
    const QTreeWidgetItem* row = edit.List()->topLevelItem(12);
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
    edit.NameEdit()->setText(QStringLiteral("t3"));
    edit.OnAdd();
    EXPECT_EQ(edit.Table().GetCount(), 13);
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
    preview.resize(220, 220); // drawing area 200 x 200
    ZrTemplate t;
    t.paperName = QStringLiteral("P0"); // 20 x 30 cm as stored
    t.Rotation = 1;                     // drawn 30 wide, 20 high
    preview.SetTemplate(t);
    preview.DrawPreview();
    const QImage& img = preview.Image();
    // Scale 200/30; 20 cm high -> 133.3 pixels, centred vertically from y = 43.3.
    auto darkish = [&](int x, int y) { return qGray(img.pixel(x, y)) < 255; };
    EXPECT_TRUE(darkish(110, 43) || darkish(110, 44)) << "top edge of the turned paper";
    EXPECT_TRUE(darkish(110, 176) || darkish(110, 177)) << "bottom edge";
    EXPECT_TRUE(darkish(10, 110));
    EXPECT_EQ(img.pixel(110, 20), qRgb(255, 255, 255)) << "upright paper would reach here";
    EXPECT_EQ(img.pixel(110, 190), qRgb(255, 255, 255));
}

TEST_F(PaperTemplateDialogs, DamagedTemplateFileChangesNothing)
{
    CDlgTemplateManager chooser;
    chooser.SetCurrentIndex(2);
    chooser.OnInitDialog();
    ASSERT_EQ(chooser.NameCombo()->count(), 13);
    Write(QStringLiteral("PaperTemplate.ini"), "garbage\r\n");
    Write(QStringLiteral("PaperTemplateEN.ini"), "garbage\r\n");
    EXPECT_FALSE(chooser.Table().Reload());
    EXPECT_EQ(chooser.Table().GetCount(), 13);
    EXPECT_TRUE(chooser.OnOK());
    EXPECT_EQ(chooser.CurrentIndex(), 2);
}

} // namespace

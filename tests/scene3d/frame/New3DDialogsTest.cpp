// The new-map and new-layer dialogs without exec(): names and paths, the
// project file's record, the remembered layer kind.
#include "../../app/frame/FrameTestSupport.h"

#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/frame/CDlgNew3DLayers.h"
#include "scene3d/frame/CDlgNew3DView.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::scene3d;

namespace new3d_dialog_tests {

// Runs the new-map and new-layer dialogs without showing them: a test fills in the control, calls
// OnOK() and reads back the return value, the chosen path or code and the recorded messages.
// Messages collect in ZrUiScript, outside the dialogs, so a count means something only after
// ClearRecords(). What one dialog leaves for the next goes through a project file or an ini file
// in the scratch folder, and the tests check it by building a second dialog on the same file.
class New3DDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Texts are compared literally below, so the language is fixed before a dialog is built.
        SetLanguage(1);
        // A project file whose block is all there is: records go past it.
        QFile f(project());
        // A fatal failure here also skips the test body, so no test runs against a missing project
        // file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, ' '));
    }
    QString project() const { return dir.File(QStringLiteral("p.zr")); }
    // Ends in a slash so that a case's relative path can be appended directly.
    QString folder() const { return dir.Path() + QLatin1Char('/'); }

    zrtest::ScratchDir dir;
    ZrScriptedUi scripted;
};

struct NameCase {
    const char* typed;
    bool accepted;
    const char* path; // relative to the folder
};

TEST_F(New3DDialogs, NameBecomesAPathInTheProjectFolder)
{
    // The extension is added only when missing, and the check ignores case: "Basin.ZR3D" keeps its
    // capitals and gets no second ending. Outer blanks are dropped before that, so "  Area  "
    // gives "Area.zr3d".
    const NameCase cases[] = {
        {"Basin", true, "Basin.zr3d"},
        {"Basin.ZR3D", true, "Basin.ZR3D"},
        {"  Area  ", true, "Area.zr3d"},
        {"Ba\"sin", false, ""},
        {"a/b", false, ""},
        {"", false, ""},
    };
    for (const NameCase& c : cases) {
        // Without this the count below would include the messages of earlier cases.
        ZrUiScript::ClearRecords();
        CDlgNew3DView dialog(dir.Path(), QString());
        dialog.NameEdit()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog.OnOK(), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(dialog.GetMapPath(), folder() + QString::fromUtf8(c.path)) << c.typed;
            EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty()) << c.typed;
        } else {
            // A refusal leaves the path empty and shows exactly one message; the empty name is
            // refused the same way as a forbidden character.
            EXPECT_EQ(dialog.GetMapPath(), QString()) << c.typed;
            EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1) << c.typed;
        }
    }
    // The quote is refused with the usual text, which does not list it.
    ZrUiScript::ClearRecords();
    CDlgNew3DView dialog(dir.Path(), QString());
    dialog.NameEdit()->setText(QStringLiteral("Ba\"sin"));
    dialog.OnOK();
    // Must be fatal: front() on an empty list is undefined.
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().front(),
              QStringLiteral("File name cannot contains any of the following characters:\\ / : * ? < > |"));
}

TEST_F(New3DDialogs, EachOkAppendsARecordAndTheNextRunShowsTheLast)
{
    // A new dialog per name, as in separate runs, so the second OK has to append to what the first
    // one left in the file.
    for (const char* typed : {"First", "Second.zr3d"}) {
        CDlgNew3DView dialog(dir.Path(), project());
        dialog.NameEdit()->setText(QString::fromUtf8(typed));
        ASSERT_TRUE(dialog.OnOK());
    }
    // A refused name writes nothing.
    {
        CDlgNew3DView dialog(dir.Path(), project());
        dialog.NameEdit()->setText(QStringLiteral("Bad|name"));
        EXPECT_FALSE(dialog.OnOK());
    }
    QFile f(project());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Skips the 20000 blanks from SetUp, leaving just what the dialogs appended.
    const QByteArray text = f.readAll().mid(20000);
    // The closing bracket keeps the two counts apart: "[3DViewNew]" does not occur inside
    // "[3DViewNewEND]".
    EXPECT_EQ(text.count("[3DViewNew]\n"), 2);
    EXPECT_EQ(text.count("[3DViewNewEND]\n"), 2);
    // The name is recorded as typed, so "First" stands here without the extension its path
    // received.
    EXPECT_TRUE(text.contains("3DViewNew.NewFileName=First\n"));
    EXPECT_TRUE(text.contains("3DViewNew.NewFileName=Second.zr3d\n"));
    CDlgNew3DView next(dir.Path(), project());
    EXPECT_EQ(next.NameEdit()->text(), QStringLiteral("Second.zr3d"));
}

TEST_F(New3DDialogs, LayerKindIsStoredByPositionAndSelectedAgain)
{
    const QString ini = dir.File(QStringLiteral("Zr3D_p.ini"));
    {
        CDlgNew3DLayers dialog(nullptr, ini);
        ASSERT_EQ(dialog.List()->count(), 17);
        // No ini file exists yet, so the first entry is selected.
        EXPECT_EQ(dialog.List()->currentIndex(), 0);
        EXPECT_EQ(dialog.List()->itemText(15), QStringLiteral("3D Labeling "));
        dialog.List()->setCurrentIndex(dialog.List()->findText(QStringLiteral("3D Line")));
        ASSERT_TRUE(dialog.OnOK());
        // The layer code is not the list position: "3D Line" sits at position 2 and has code 8.
        // The ini file gets the position, so reordering the list would change what a stored value
        // selects.
        EXPECT_EQ(dialog.LayerType(), 8);
    }
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("New3DLayers"), QStringLiteral("LayerType"), QString(), ini),
              QStringLiteral("2"));
    CDlgNew3DLayers next(nullptr, ini);
    EXPECT_EQ(next.List()->currentText(), QStringLiteral("3D Line"));

    // A stored position outside the list selects nothing, and OK then asks
    // for a selection.
    WritePrivateProfileString(QStringLiteral("New3DLayers"), QStringLiteral("LayerType"), QStringLiteral("40"), ini);
    // Position 40 is past the last of the 17 entries, 16.
    CDlgNew3DLayers outside(nullptr, ini);
    EXPECT_EQ(outside.List()->currentIndex(), -1);
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(outside.OnOK());
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
}

} // namespace new3d_dialog_tests

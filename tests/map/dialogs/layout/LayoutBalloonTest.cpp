// "Custom Text": the balloon drawn with three clicks on the map view (the
// point, the leader's end, the box's opposite corner), Esc while drawing,
// the settings kept in "TEXT_BALLON" and read back, the checks on OK and
// the one balloon a page holds.
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/CDlgTextBallon.h"
#include "map/dialogs/layout/FaceFontList.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/items/CTextBalloon.h"
#include "map/items/MapItemTypes.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"

#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using zr::items::TextBalloonParam;

// Opens the text balloon dialog through the frame's command on a real map window and feeds the
// view simulated mouse and key events. Three clicks travel through the pick session into the
// dialog's fields, OK writes the fields to the project's settings file, and the balloon on the
// page is built from the values read back. That file therefore links one dialog to the next, and
// several tests write it by hand before opening one. SetUp waits until the view has stopped
// moving, because the clicks are given in pixels.
class LayoutBalloon : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        MapCommandTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        // Puts the project in the temporary folder, so the settings file that Ini() names is
        // private to the test. It does not exist until something writes it.
        frame->SetProjectLocation(dir.path(), QStringLiteral("p.zr"));
        zr::layout::InstallTextCommands(*frame);
        ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
        doc->SetModifiedFlag(false);
        view = window->GetMapView();
        ASSERT_NE(view, nullptr);
        frame->ActivateChildFrame(window);
        Settle();
    }
    void TearDown() override
    {
        // The session is one shared instance that outlives the test, so a drawing still running is
        // ended before the window goes away.
        zr::MapPickSession::Instance().Cancel();
        MapCommandTest::TearDown();
    }
    // Until the page's place on the view stays put.
    void Settle()
    {
        // Samples where the viewport's top left pixel lies on the map every 10 ms and stops after
        // three equal samples in a row. Any change starts the count again. After 200 rounds, about
        // two seconds, it gives up without failing the test.
        zr::model::D2DPoint last = Dc()->DeviceToMap(QPoint(0, 0));
        for (int round = 0, still = 0; round < 200 && still < 3; ++round) {
            QTest::qWait(10);
            const zr::model::D2DPoint now = Dc()->DeviceToMap(QPoint(0, 0));
            still = (now.x == last.x && now.y == last.y) ? still + 1 : 0;
            last = now;
        }
    }
    const zr::model::MapDrawContext* Dc() const { return doc->GetBasemap()->GetDrawContext(); }
    QString Ini() const { return frame->GetMapSettingsIniPath(); }
    // Null when the command opens no dialog or one of another type, which is why callers check it
    // first.
    CDlgTextBallon* OpenBalloon()
    {
        return dynamic_cast<CDlgTextBallon*>(CatchDialog([&] { return frame->OnCommand(zr::document::kCmdCustomText); }, true));
    }
    void Press(QPoint p) { QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    void Release(QPoint p) { QTest::mouseRelease(view->Viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    void Move(QPoint p) { QTest::mouseMove(view->Viewport(), p); }
    static double Value(const QLineEdit* edit) { return zr::Atof(edit->text()); }
    // Truncates the file, so afterwards it holds this section alone and nothing from an earlier
    // case.
    void WriteSection(const QByteArray& body)
    {
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[TEXT_BALLON]\r\n" + body);
    }

    zr::CDlgMapView* view = nullptr;
};

// Whether any pixel of `image` inside `r` is not white.
bool Inked(const QImage& image, const QRect& r)
{
    // Pixels of the rectangle that fall outside the image are skipped, so a rectangle over the
    // edge does no harm.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.rect().contains(x, y) && image.pixelColor(x, y) != QColor(Qt::white))
                return true;
    return false;
}

} // namespace

TEST_F(LayoutBalloon, ThreeClicksOnTheViewGiveThePointTheArrowAndTheBox)
{
    EXPECT_TRUE(Enabled(zr::document::kCmdCustomText));
    QPointer<CDlgTextBallon> dlg = OpenBalloon();
    ASSERT_FALSE(dlg.isNull());
    dlg->TextEdit()->setText(QStringLiteral("Dipole"));
    ASSERT_TRUE(dlg->OnLocation());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(),
              QStringLiteral("Please draw the line first and then draw the text box!"));
    EXPECT_FALSE(dlg->isVisible());
    // The busy cursor marks a drawing in progress. It has to be gone again once the drawing ends,
    // whether by the third click or by Esc.
    EXPECT_EQ(view->Viewport()->cursor().shape(), Qt::BusyCursor);

    const QPoint target(120, 200), arrow(220, 120), corner(150, 60);
    QImage ink(view->Viewport()->size(), QImage::Format_RGB32);
    // Paints the drawing into a white image the size of the viewport. It is wiped on each call, so
    // ink from an earlier stage cannot pass a later check.
    const auto overlay = [&] {
        ink.fill(Qt::white);
        QPainter p(&ink);
        dlg->PaintDrawing(p);
    };
    // First click: the point; the rubber line follows the pointer.
    Press(target);
    Release(target);
    Move(QPoint(200, 140));
    EXPECT_EQ(dlg->ClickCount(), 1);
    overlay();
    // The line runs from (120, 200) to the pointer at (200, 140), so its middle is (160, 170), the
    // centre of this 5 by 5 patch.
    EXPECT_TRUE(Inked(ink, QRect(QPoint(158, 168), QSize(5, 5)))) << "the rubber line's middle";
    // Second click: the leader's end; then the box's rubber rectangle.
    Press(arrow);
    Release(arrow);
    Move(QPoint(180, 80));
    overlay();
    // The leader from (120, 200) to (220, 120) has its middle at (170, 160). The pointer has moved
    // on, so ink here means the line stayed with the second click.
    EXPECT_TRUE(Inked(ink, QRect(QPoint(168, 158), QSize(5, 5)))) << "the fixed leader";
    // The box spans (220, 120) to the pointer at (180, 80), so its top edge is at y = 80 with its
    // middle at x = 200.
    EXPECT_TRUE(Inked(ink, QRect(QPoint(198, 78), QSize(5, 5)))) << "the box's top edge";
    EXPECT_TRUE(view->PickedPoints().empty()) << "the view collects nothing itself";
    // Third click, right of and above the second: width and height negative.
    Press(corner);
    EXPECT_TRUE(zr::MapPickSession::Instance().IsRunning()) << "the release ends the drawing";
    Release(corner);
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_NE(view->Viewport()->cursor().shape(), Qt::BusyCursor);

    const zr::model::D2DPoint t = Dc()->DeviceToMap(target);
    const zr::model::D2DPoint a = Dc()->DeviceToMap(arrow);
    const zr::model::D2DPoint c = Dc()->DeviceToMap(corner);
    // The tolerance grows with the size of the coordinates, because the spacing of doubles does
    // too.
    const double tol = 1e-9 * (1 + std::abs(t.x) + std::abs(t.y));
    EXPECT_NEAR(Value(dlg->XEdit()), t.x, tol);
    EXPECT_NEAR(Value(dlg->YEdit()), t.y, tol);
    EXPECT_NEAR(Value(dlg->ArrowXEdit()), a.x, tol);
    EXPECT_NEAR(Value(dlg->ArrowYEdit()), a.y, tol);
    // Width and height are the corner minus the leader's end, with their signs kept. The corner at
    // pixel 150 is left of 220, so the width is negative.
    EXPECT_NEAR(Value(dlg->WidthEdit()), c.x - a.x, tol);
    EXPECT_NEAR(Value(dlg->HeightEdit()), c.y - a.y, tol);
    EXPECT_LT(Value(dlg->WidthEdit()), 0.0) << "dragged right to left";

    // OK keeps the settings and the balloon goes on the page as they read back.
    dlg->accept();
    // The accepted dialog is deleted later, so that deletion is forced here before the page is
    // examined.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* balloon = dynamic_cast<zr::items::CTextBalloon*>(doc->GetBasemap()->FindGroup(zr::document::kKeyTextBalloon));
    ASSERT_NE(balloon, nullptr);
    const TextBalloonParam stored = CDlgTextBallon::ReadBalloonParams(Ini());
    const TextBalloonParam& got = balloon->GetBalloonParam();
    EXPECT_EQ(got.Text, QStringLiteral("Dipole"));
    // Exact equality holds because the balloon gets its values from the stored text, not from the
    // unrounded fields.
    EXPECT_EQ(got.TargetX, stored.TargetX);
    EXPECT_EQ(got.BoxY, stored.BoxY);
    EXPECT_EQ(got.Width, stored.Width);
    // Six decimals are kept, so a stored value may differ from the clicked one by up to half of
    // 1e-6.
    EXPECT_NEAR(got.TargetX, t.x, 1e-6) << "as \"%lf\" keeps it";
    EXPECT_NEAR(got.Height, c.y - a.y, 1e-6);
    EXPECT_GT(balloon->GetCurveCount() + balloon->GetPolygonCount(), 0);
    EXPECT_TRUE(doc->IsModified());

    // A second balloon replaces the first.
    dlg = OpenBalloon();
    ASSERT_FALSE(dlg.isNull());
    EXPECT_EQ(dlg->TextEdit()->text(), QStringLiteral("Dipole")) << "the stored settings come back";
    dlg->TextEdit()->setText(QStringLiteral("Fence"));
    dlg->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int balloons = 0;
    // Goes through all groups by name, since FindGroup returns a single group and would hide a
    // second balloon.
    for (int i = 0; i < doc->GetBasemap()->GetGroupCount(); ++i)
        balloons += doc->GetBasemap()->GetGroupAt(i)->name == zr::document::kKeyTextBalloon ? 1 : 0;
    EXPECT_EQ(balloons, 1);
    balloon = dynamic_cast<zr::items::CTextBalloon*>(doc->GetBasemap()->FindGroup(zr::document::kKeyTextBalloon));
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->GetBalloonParam().Text, QStringLiteral("Fence"));
}

TEST_F(LayoutBalloon, EscWhileDrawingShowsTheDialogWithItsValues)
{
    QPointer<CDlgTextBallon> dlg = OpenBalloon();
    ASSERT_FALSE(dlg.isNull());
    dlg->XEdit()->setText(QStringLiteral("12.5"));
    dlg->WidthEdit()->setText(QStringLiteral("40"));
    // One click cancels while the leader is being drawn, two while the box is. Neither may touch
    // the values typed above.
    for (int clicks : {1, 2}) {
        SCOPED_TRACE(clicks);
        ASSERT_TRUE(dlg->OnLocation());
        for (int i = 0; i < clicks; ++i) {
            Press(QPoint(100 + 40 * i, 100));
            Release(QPoint(100 + 40 * i, 100));
        }
        Move(QPoint(200, 200));
        QTest::keyClick(view->Viewport(), Qt::Key_Escape);
        EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->XEdit()->text(), QStringLiteral("12.5"));
        EXPECT_EQ(dlg->WidthEdit()->text(), QStringLiteral("40"));
        EXPECT_NE(view->Viewport()->cursor().shape(), Qt::BusyCursor);
    }
    // A new drawing starts from its first click.
    ASSERT_TRUE(dlg->OnLocation());
    // Clicks from the cancelled drawings are not carried over.
    EXPECT_EQ(dlg->ClickCount(), 0);
    QTest::keyClick(view->Viewport(), Qt::Key_Escape);
    dlg->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doc->GetBasemap()->FindGroup(zr::document::kKeyTextBalloon), nullptr);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(QFile::exists(Ini())) << "Cancel writes nothing";
}

TEST_F(LayoutBalloon, StoredSettingsReadWithTheirDefaults)
{
    const struct {
        const char* body;
        double arrowSize, thickness, width;
        const char* font;
        int justification;
    } cases[] = {
        {"", 2.5, 0.5, 0, "Arial", 0},
        {"ArrowSize=\r\nArrowThickness=\r\n", 0, 0, 0, "Arial", 0},
        {"ArrowSize=4\r\nArrowThickness=0.25\r\nWidth=-12.5\r\nFont=SimHei\r\nJustification=2\r\n", 4, 0.25,
         -12.5, "SimHei", 2},
        {"ArrowSize=big\r\nWidth=3e2x\r\nJustification=1.9\r\n", 0, 0.5, 300, "Arial", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_NO_FATAL_FAILURE(WriteSection(c.body));
        const TextBalloonParam p = CDlgTextBallon::ReadBalloonParams(Ini());
        EXPECT_EQ(p.ArrowSize, c.arrowSize);
        EXPECT_EQ(p.ArrowThickness, c.thickness);
        EXPECT_EQ(p.Width, c.width);
        EXPECT_EQ(p.Font, QString::fromLatin1(c.font));
        EXPECT_EQ(p.Justification, c.justification);
        EXPECT_TRUE(p.Text.isEmpty());
    }
    // A file that does not exist gives the same defaults as absent keys.
    const TextBalloonParam none = CDlgTextBallon::ReadBalloonParams(dir.filePath(QStringLiteral("missing.ini")));
    EXPECT_EQ(none.ArrowSize, 2.5);
    EXPECT_EQ(none.ArrowThickness, 0.5);
    EXPECT_EQ(none.Font, QStringLiteral("Arial"));
}

TEST_F(LayoutBalloon, OkChecksItsInputsAndWritesTheTwelveKeys)
{
    QPointer<CDlgTextBallon> dlg = OpenBalloon();
    ASSERT_FALSE(dlg.isNull());
    EXPECT_GE(dlg->FontList()->currentIndex(), 0) << "\"Arial\" or the family the map draws it with";
    // The text is the only thing lacking here, and OK is refused for that alone.
    EXPECT_FALSE(dlg->OnOK()) << "no text";
    dlg->TextEdit()->setText(QStringLiteral("Note"));
    for (const char* weight : {"0", "-1"}) {
        dlg->LineWeightEdit()->setText(QString::fromLatin1(weight));
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(dlg->OnOK()) << weight;
        // value(0) gives an empty string when no message was shown, so the test fails cleanly
        // instead of reading past the list.
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0),
                  QStringLiteral("The lineweight setting is incorrect, please enter a number greater than 0!"));
    }
    dlg->LineWeightEdit()->setText(QStringLiteral("x"));
    EXPECT_FALSE(dlg->OnOK()) << "not a number";
    // None of the refused attempts above may have created the file.
    EXPECT_FALSE(QFile::exists(Ini()));

    dlg->LineWeightEdit()->setText(QStringLiteral("0.35"));
    dlg->ArrowXEdit()->setText(QStringLiteral("500012.123456789"));
    dlg->WidthEdit()->setText(QStringLiteral("-250"));
    dlg->ArrowSizeEdit()->setText(QStringLiteral("3"));
    dlg->JustificationList()->setCurrentIndex(1);
    dlg->ArrowTypeList()->setCurrentIndex(1);
    ASSERT_TRUE(dlg->OnOK());
    zr::ZrIniFile ini(Ini());
    const auto key = [&](const char* k) { return ini.GetString(QStringLiteral("TEXT_BALLON"), QString::fromLatin1(k)); };
    EXPECT_EQ(key("TEXT"), QStringLiteral("Note"));
    // Coordinates and box sizes are written with six decimals, so 500012.123456789 is rounded to
    // 500012.123457 and -250 gains six zeros. Arrow size and line weight are kept as typed.
    EXPECT_EQ(key("XArrowLocation"), QStringLiteral("500012.123457"));
    EXPECT_EQ(key("Width"), QStringLiteral("-250.000000"));
    EXPECT_EQ(key("ArrowSize"), QStringLiteral("3"));
    EXPECT_EQ(key("ArrowThickness"), QStringLiteral("0.35"));
    EXPECT_EQ(key("Justification"), QStringLiteral("1"));
    EXPECT_EQ(key("ArrowType"), QStringLiteral("1"));
    EXPECT_EQ(key("Font"), dlg->FontList()->currentText());
    EXPECT_EQ(ini.Keys(QStringLiteral("TEXT_BALLON")).size(), 12);
    // The result carries the rounded number, not the one typed, so the dialog and the file agree.
    // The leader's end is also the box's X.
    EXPECT_EQ(dlg->Result().BoxX, 500012.123457);
    dlg->reject();
}

TEST_F(LayoutBalloon, FontListFindsFacesThroughTheMapsStandIns)
{
    // Made without a parent, so the test owns the list and deletes it below.
    QFontComboBox* list = zr::layout::MakeFaceFontList(nullptr);
    ASSERT_GT(list->count(), 0);
    const QString installed = list->itemText(list->count() / 2);
    // Upper case still finds the face, and the list then shows the installed spelling.
    EXPECT_TRUE(zr::layout::SelectFace(*list, installed.toUpper()));
    EXPECT_EQ(list->currentText(), installed);
    // A face the map draws with a stand-in selects the stand-in when the
    // face itself is not installed.
    EXPECT_TRUE(zr::layout::SelectFace(*list, QStringLiteral("Times New Roman")));
    EXPECT_FALSE(list->currentText().isEmpty());
    EXPECT_FALSE(zr::layout::SelectFace(*list, QStringLiteral("No Such Face 7")));
    // A failed search clears the selection. The face chosen before does not stay as if it had
    // matched.
    EXPECT_EQ(list->currentIndex(), -1);
    delete list;

    // A stored face that is nowhere leaves the dialog's list empty, and OK refuses it.
    ASSERT_NO_FATAL_FAILURE(WriteSection("TEXT=a\r\nFont=No Such Face 7\r\n"));
    QPointer<CDlgTextBallon> dlg = OpenBalloon();
    ASSERT_FALSE(dlg.isNull());
    EXPECT_EQ(dlg->FontList()->currentIndex(), -1);
    EXPECT_FALSE(dlg->OnOK());
    dlg->reject();
}

TEST_F(LayoutBalloon, OfferedOnlyWithAMapWindowInFront)
{
    EXPECT_TRUE(Enabled(zr::document::kCmdCustomText));
    EXPECT_TRUE(Enabled(zr::document::kCmdInsertText));
    // The database window comes to the front, and the commands go by the front window, so an open
    // map behind it is not enough.
    Add(zr::ZrDocKind::Database, dir.filePath(QStringLiteral("other.zdb")));
    EXPECT_FALSE(Enabled(zr::document::kCmdCustomText));
    EXPECT_FALSE(Enabled(zr::document::kCmdInsertText));
}

TEST_F(LayoutBalloon, ClosingTheMapWhileDrawingRejectsTheDialog)
{
    QPointer<CDlgTextBallon> dlg = OpenBalloon();
    ASSERT_FALSE(dlg.isNull());
    ASSERT_TRUE(dlg->OnLocation());
    // One finished click puts the drawing midway, with the dialog hidden and the session holding
    // on to the view.
    Press(QPoint(100, 100));
    Release(QPoint(100, 100));
    ASSERT_NO_FATAL_FAILURE(ExpectClosingTheMapRejects(QPointer<QDialog>(dlg.data())));
    // Closing the map has to end the session too, or it would go on waiting for clicks on a view
    // that is gone.
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
}

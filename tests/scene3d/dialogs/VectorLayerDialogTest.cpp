// The vector body and vector surface dialogs driven without exec(): OK
// without data, the layer's name from the files read, the replace question,
// a failing build that keeps the old layer, editing in place, the section
// rows' moves and deletes, and the preview's labels.
#include "scene3d/dialogs/CDlg3DVectorBody.h"
#include "scene3d/dialogs/CDlg3DVectorPlane.h"

#include "TestSupport.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/vector/C3DVectorBody.h"
#include "scene3d/vector/C3DVectorPlane.h"
#include "tests/scene3d/dialogs/Dialog3DTestSupport.h"

#include <QByteArray>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using zr::scene3d::C3DVectorBody;
using zr::scene3d::C3DVectorPlane;

namespace {

// A body dialog whose builds fail: the old layer must stay.
class FailingVectorBodyDialog : public CDlg3DVectorBody {
protected:
    // Returning false makes OnOK fail at the build step, after the replace question has been
    // answered.
    bool BuildLayer(C3DVectorBody&) override { return false; }
};

class VectorLayerDialogTest : public zr::scene3d::test::Dialog3DTest {
protected:
    // A polygon file of one body "Ore" on sections S3, S1, S2 (and one
    // section of body "Clay").
    QString PolygonFile(const QString& name, const QString& body = QStringLiteral("Ore"))
    {
        // The 4 counts the records that follow: three sections of the given body and one of Clay.
        // In each record the second field is the number of points below it.
        QByteArray text = "SectionPolygon_2.0\n4\n";
        // The ids are out of order so that sorting shows. S3 gets Sec0, S1 gets Sec1 and S2 gets
        // Sec2, so a list sorted by id reads Sec1, Sec2, Sec0.
        const char* ids[] = {"S3", "S1", "S2"};
        for (int k = 0; k < 3; ++k)
            text += QByteArray(ids[k]) + ",4," + body.toUtf8() + ",255,Map,Sec" + QByteArray::number(k) + "\n0," +
                    QByteArray::number(k * 10) + ",0\n10," + QByteArray::number(k * 10) + ",0\n10," +
                    QByteArray::number(k * 10) + ",10\n0," + QByteArray::number(k * 10) + ",10\n";
        // Clay has its own colour, 65280 or 0x00FF00, so a switch of group can be told from the
        // colour button.
        text += "C1,3,Clay,65280,Map,Sec0\n0,0,0\n5,0,0\n5,0,5\n";
        return Write(name, text);
    }
    QString PolylineFile(const QString& name)
    {
        // Both lines carry the name Fault, so they end up as two sections of one body.
        return Write(name, "SectionLine_2.0\n2\nL1,2,Fault,255,Map,A\n0,0,0\n10,0,0\nL2,2,Fault,255,Map,B\n"
                           "0,20,5\n10,20,5\n");
    }
    QString Write(const QString& name, const QByteArray& text)
    {
        // The file is closed and flushed when this local goes out of scope, before the caller gets
        // to read the path. The open is checked with EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        QFile file(dir.File(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return dir.File(name);
    }

    template <typename Dialog>
    std::unique_ptr<Dialog> Open(C3DVectorBody* edit = nullptr)
    {
        // The scene and the layer are handed over before OnInitDialog, which fills the controls
        // from them. A null edit means the dialog makes a new layer.
        auto d = std::make_unique<Dialog>();
        d->SetScene(&scene);
        d->SetLayer(edit);
        d->OnInitDialog();
        return d;
    }

    static std::vector<std::string> Column(const QTableWidget& list, int column)
    {
        std::vector<std::string> texts;
        // A cell without an item is read as an empty string, so a missing cell shows up as a
        // failed comparison and not as a null dereference.
        for (int r = 0; r < list.rowCount(); ++r)
            texts.push_back(list.item(r, column) ? list.item(r, column)->text().toStdString() : "");
        return texts;
    }
};

} // namespace

TEST(VectorLayerDialogName, FromTheFirstFileBeforeItsLastDot)
{
    // The cut is made at the last dot of the first file, so "ore.v2.sply" keeps "ore.v2". A first
    // file without a dot leaves the bare prefix; the name is not taken from the second file.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"A.sply|B.sply", "Vector Body_A"}, {"ore.v2.sply", "Vector Body_ore.v2"},
        {"noextension|B.sply", "Vector Body_"}, {"", "Vector Body_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlg3DVectorBase::LayerNameFor(QStringLiteral("Vector Body_"), QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.name))
            << c.text;
}

TEST_F(VectorLayerDialogTest, OkWithoutDataSaysSoAndStaysOpen)
{
    auto d = Open<CDlg3DVectorBody>();
    EXPECT_FALSE(d->OnOK());
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("Vector body data does not exist!"));
    EXPECT_EQ(scene.GetLayerCount(), 0);
}

TEST_F(VectorLayerDialogTest, BatchNamesTheLayerAndAsksBeforeReplacing)
{
    const QString a = PolygonFile(QStringLiteral("A.sply"));
    // The second file spells the body "ore". It must still join "Ore" from the first file, so the
    // match ignores case.
    const QString b = PolygonFile(QStringLiteral("B.sply"), QStringLiteral("ore"));
    auto old = std::make_unique<C3DVectorBody>();
    // The lower-case name differs from "Vector Body_A" in case alone, and must still count as the
    // same layer when OK looks for one to replace.
    old->SetName(QStringLiteral("vector body_a"));
    C3DVectorBody* oldLayer = old.get();
    scene.AddLayer(std::move(old));

    auto d = Open<CDlg3DVectorBody>();
    // The answer is queued first because OnBrowse asks for the files while it runs.
    zr::ZrUiScript::PushFileAnswer(QStringList{a, b});
    d->OnBrowse();
    EXPECT_EQ(d->m_fileEdit->text(), QStringLiteral("A.sply|B.sply"));
    // Both files' "Ore" sections in one body, sorted; the second body.
    ASSERT_EQ(d->Bodies().size(), 2u);
    // Three sections from each file make six. Clay merges across the files too, which leaves two
    // bodies and not three or four.
    EXPECT_EQ(d->Bodies()[0].Sections.size(), 6u);
    EXPECT_EQ(d->m_groupCombo->count(), 2);
    EXPECT_EQ(d->CurrentGroup(), 0);
    EXPECT_EQ(Column(*d->m_list, 1), (std::vector<std::string>{"S1", "S1", "S2", "S2", "S3", "S3"}));
    // The first sorted row is S1, written with k = 1, hence Sec1.
    EXPECT_EQ(Column(*d->m_list, 2)[0], "Map->Sec1");

    // No: nothing changes and the dialog stays.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnOK());
    // The question quotes the name derived from the file, not the existing layer's own spelling.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(),
              QStringLiteral("Vector Body_A The layer already exists. Do you want to replace it?"));
    EXPECT_EQ(scene.GetLayer(0), oldLayer);

    // Yes: the new layer replaces it.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(d->OnOK());
    // The count stays at one because the old layer is gone. Its pointer must not be used from here
    // on.
    ASSERT_EQ(scene.GetLayerCount(), 1);
    auto* made = dynamic_cast<C3DVectorBody*>(scene.GetLayer(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, d->ResultLayer());
    EXPECT_EQ(made->GetName(), QStringLiteral("Vector Body_A"));
    EXPECT_EQ(made->LayerType, 16);
    // No option was touched, so these are the dialog's defaults: interpolation on and labels off.
    EXPECT_EQ(made->Interpolate, 1);
    EXPECT_EQ(made->ShowLabels, 0);
    EXPECT_EQ(made->Bodies.size(), 2u);
}

TEST_F(VectorLayerDialogTest, AFailingBuildKeepsTheOldLayer)
{
    const QString a = PolygonFile(QStringLiteral("A.sply"));
    // The old layer is of another kind, a surface. A clash is decided by the name, so the question
    // is asked here as well.
    auto old = std::make_unique<zr::scene3d::C3DSurface>();
    old->SetName(QStringLiteral("Vector Body_A"));
    zr::scene3d::C3DLayer* oldLayer = old.get();
    scene.AddLayer(std::move(old));
    auto d = Open<FailingVectorBodyDialog>();
    d->ReadFiles({a});
    // Even after Yes the old layer has to survive, so it may be removed only once the new one has
    // been built.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(d->OnOK());
    ASSERT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(scene.GetLayer(0), oldLayer);
    EXPECT_EQ(d->ResultLayer(), nullptr);
}

TEST_F(VectorLayerDialogTest, EditingKeepsNameLabelsFlagAndPlace)
{
    // The edited layer sits between two others, so a rebuild that removed and appended it would
    // show as a changed position.
    for (const char* name : {"First", "Edited", "Last"}) {
        auto layer = std::make_unique<C3DVectorBody>();
        layer->SetName(QString::fromLatin1(name));
        layer->Interpolate = 0;
        layer->Smoothing = 0;
        scene.AddLayer(std::move(layer));
    }
    auto* edited = dynamic_cast<C3DVectorBody*>(scene.GetLayer(1));
    ASSERT_NE(edited, nullptr);
    edited->ShowLabels = 1;
    // The body has no sections. The dialog must still list it when it opens on the layer.
    edited->Bodies = {zr::scene3d::VectorBody{QStringLiteral("Old"), 1, {}}};
    auto d = Open<CDlg3DVectorBody>(edited);
    // The combo index runs opposite to the stored flag: flag 1 is index 0 and flag 0 is index 1.
    // The same holds for smoothing.
    EXPECT_EQ(d->m_interpolate->currentIndex(), 1); // "Don't Interpolate"
    EXPECT_EQ(d->m_smooth->currentIndex(), 1);       // "No Smoothing"
    ASSERT_EQ(d->Bodies().size(), 1u);
    EXPECT_EQ(d->Bodies()[0].Name, QStringLiteral("Old"));

    // Files read while editing replace the layer's bodies.
    d->ReadFiles({PolygonFile(QStringLiteral("New.sply"))});
    // Only interpolation is switched. Smoothing stays at index 1, so its flag must still be 0
    // after OK.
    d->m_interpolate->setCurrentIndex(0);
    EXPECT_TRUE(d->OnOK());
    ASSERT_EQ(scene.GetLayerCount(), 3);
    EXPECT_EQ(scene.GetLayer(1), edited);
    EXPECT_EQ(edited->GetName(), QStringLiteral("Edited"));
    EXPECT_EQ(edited->ShowLabels, 1);
    EXPECT_EQ(edited->Interpolate, 1);
    EXPECT_EQ(edited->Smoothing, 0);
    ASSERT_EQ(edited->Bodies.size(), 2u);
    EXPECT_EQ(edited->Bodies[0].Name, QStringLiteral("Ore"));
    // Which of the two containers the build fills is left open; at least one must hold something.
    EXPECT_FALSE(edited->Quads.empty() && edited->Triangles.empty());
}

TEST_F(VectorLayerDialogTest, RowsMoveAndDeleteAroundTheCurrentRow)
{
    auto d = Open<CDlg3DVectorBody>();
    // Nothing read: the row commands do nothing.
    d->OnUp();
    d->OnDown();
    d->OnDelete();
    d->OnColor();
    d->ReadFiles({PolygonFile(QStringLiteral("A.sply"))});
    // Three rows and not four: the list shows the current group, Ore, while C1 belongs to Clay.
    ASSERT_EQ(d->m_list->rowCount(), 3);
    EXPECT_EQ(Column(*d->m_list, 0), (std::vector<std::string>{"1", "2", "3"}));

    d->OnClickRow(0);
    // The arrow in the first column marks the current row. The number after it is the position, so
    // it does not travel with a section.
    EXPECT_EQ(Column(*d->m_list, 0), (std::vector<std::string>{"->1", "2", "3"}));
    d->OnUp(); // the first row stays
    EXPECT_EQ(Column(*d->m_list, 1), (std::vector<std::string>{"S1", "S2", "S3"}));
    // The current row follows the section it moves: S1 goes from row 0 to row 1 and stays current.
    d->OnDown();
    EXPECT_EQ(d->CurrentRow(), 1);
    EXPECT_EQ(Column(*d->m_list, 0), (std::vector<std::string>{"1", "->2", "3"}));
    EXPECT_EQ(Column(*d->m_list, 1), (std::vector<std::string>{"S2", "S1", "S3"}));
    // The location text moves together with its section, so S2 still shows Sec2 and S1 still shows
    // Sec1.
    EXPECT_EQ(Column(*d->m_list, 2), (std::vector<std::string>{"Map->Sec2", "Map->Sec1", "Map->Sec0"}));
    // The move must reach the body's own section order, which the layer is built from, and not
    // just the table.
    EXPECT_EQ(d->Bodies()[0].Sections[0].SectionId, QStringLiteral("S2"));
    d->OnClickRow(2);
    d->OnDown(); // the last row stays
    EXPECT_EQ(Column(*d->m_list, 1), (std::vector<std::string>{"S2", "S1", "S3"}));

    // Deleting the last row makes the new last row current.
    d->OnDelete();
    // Row 2 was deleted, so index 2 no longer exists and the current row falls back to 1.
    EXPECT_EQ(d->CurrentRow(), 1);
    EXPECT_EQ(Column(*d->m_list, 0), (std::vector<std::string>{"1", "->2"}));
    EXPECT_EQ(d->Bodies()[0].Sections.size(), 2u);
    d->OnClickRow(0);
    // Deleting the first of two rows keeps index 0 current, which now holds S1.
    d->OnDelete();
    EXPECT_EQ(Column(*d->m_list, 0), (std::vector<std::string>{"->1"}));
    EXPECT_EQ(Column(*d->m_list, 1), (std::vector<std::string>{"S1"}));
    d->OnDelete();
    // With no rows left the current row is -1. The emptied body keeps its place among the groups,
    // which is why Clay is still group 1 below.
    EXPECT_EQ(d->CurrentRow(), -1);
    EXPECT_EQ(d->m_list->rowCount(), 0);

    // Another group: its rows, no current row, its colour.
    d->m_groupCombo->setCurrentIndex(1);
    EXPECT_EQ(d->CurrentGroup(), 1);
    EXPECT_EQ(d->CurrentRow(), -1);
    EXPECT_EQ(Column(*d->m_list, 1), (std::vector<std::string>{"C1"}));
    EXPECT_EQ(d->m_colorButton->ShownColor(), 65280u);
    zr::ZrUiScript::PushColorAnswer(QColor(1, 2, 3));
    d->OnColor();
    // Red is in the lowest byte: 1 + 2 * 256 + 3 * 65536 gives 0x030201.
    EXPECT_EQ(d->Bodies()[1].Color, 0x030201);

    // A batch whose files all fail leaves nothing to act on.
    d->ReadFiles({dir.File(QStringLiteral("none.sply"))});
    // The failed read also drops the bodies read earlier, so the group falls to -1 along with the
    // emptied lists.
    EXPECT_EQ(d->m_groupCombo->count(), 0);
    EXPECT_EQ(d->m_list->rowCount(), 0);
    EXPECT_EQ(d->CurrentGroup(), -1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().last().startsWith(QStringLiteral("Failed to open polygon file")));
}

TEST_F(VectorLayerDialogTest, PreviewLabelsStayOnThePreviewLayer)
{
    auto d = Open<CDlg3DVectorBody>();
    d->OnPreview(); // nothing read: nothing shown
    EXPECT_EQ(d->PreviewLayer(), nullptr);
    d->ReadFiles({PolygonFile(QStringLiteral("A.sply"))});
    // Index 1 turns interpolation off, so the preview consists of one outline for each section.
    d->m_interpolate->setCurrentIndex(1);
    d->OnPreview();
    C3DVectorBody* preview = d->PreviewLayer();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->ShowLabels, 1);
    // Three Ore sections and one Clay section give four labels and four outlines.
    EXPECT_EQ(preview->Labels.size(), 4u);
    EXPECT_EQ(preview->Outlines.size(), 4u);
    d->OnPreview(); // reused
    // A second preview refills the same layer object, so the pointer taken above stays valid.
    EXPECT_EQ(d->PreviewLayer(), preview);
    EXPECT_TRUE(d->OnOK());
    auto* made = dynamic_cast<C3DVectorBody*>(scene.GetLayer(0));
    ASSERT_NE(made, nullptr);
    // The preview showed labels, but that flag must not leak into the layer made by OK. The
    // interpolation choice does carry over.
    EXPECT_EQ(made->ShowLabels, 0);
    EXPECT_TRUE(made->Labels.empty());
    EXPECT_EQ(made->Interpolate, 0);
}

TEST_F(VectorLayerDialogTest, SurfaceDialogMakesASurfaceLayer)
{
    auto d = Open<CDlg3DVectorPlane>();
    // The surface dialog uses the same check and the same message wording as the body dialog when
    // nothing has been read.
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("Vector body data does not exist!"));
    d->ReadFiles({PolylineFile(QStringLiteral("Fault.sline"))});
    EXPECT_TRUE(d->OnOK());
    auto* made = dynamic_cast<C3DVectorPlane*>(scene.GetLayer(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), QStringLiteral("Vector Surface_Fault"));
    EXPECT_EQ(made->LayerType, 17);
    ASSERT_EQ(made->Bodies.size(), 1u);
    // L1 and L2 share the name Fault, so they give one body with two sections.
    EXPECT_EQ(made->Bodies[0].Sections.size(), 2u);
}

// The label editor: one label with its preview, every label of a layer with
// the apply flags, and "Label Editing" on a map document with its undo step.
#include "map/dialogs/edit/CDlgMapTextEditor.h"
#include "map/dialogs/edit/FeatureDialogs.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2AnnoteFeature;

namespace label_editor_tests {

// Labels made here differ only in what the arguments set, so a test decides which values a layer
// shares. The escapement is in tenths of a degree: 150 is shown as 15.0 in the angle box. Colours
// hold red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
std::unique_ptr<D2AnnoteFeature> Label(const QString& text, double size, std::int32_t color, int anchor = 7)
{
    auto a = std::make_unique<D2AnnoteFeature>();
    a->SetText(text);
    a->size = size;
    a->color = color;
    a->anchor = anchor;
    a->font.escapement = 150;
    a->font.underline = 1;
    return a;
}

using LabelState = std::tuple<QString, double, int, int, int, int, QString, int, int>;

// Copies the compared values of every label, so the result stays valid when the layer is edited or
// replaced. Tests read the tuple by position: 1 is the size, 4 italic, 7 the colour and 8 the
// anchor. A value added in the middle would shift those numbers.
std::vector<LabelState> States(const CBaseGroup& g)
{
    std::vector<LabelState> out;
    for (int i = 0; i < g.GetAnnoteCount(); ++i) {
        const D2AnnoteFeature* a = g.GetAnnote(i);
        out.emplace_back(a->GetText(), a->size, a->font.escapement, a->font.weight, a->font.italic,
                         a->font.underline, a->GetFaceName(), a->color, a->anchor);
    }
    return out;
}

// The tests load labels into the dialog, change its boxes, let OnOK check them and then apply the
// result to the labels. The shared layer mixes equal and differing values, which is what layer
// mode has to tell apart.
class LabelEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        // Message boxes are recorded for the tests to read instead of waiting for a click.
        zr::ZrUiScript::SetScripted(true);
        // The three labels share text, size and angle. The first differs in colour and the third
        // in anchor, so one deviating label is enough to make a value count as not shared.
        layer.AddAnnote(Label(QStringLiteral("A"), 3.27, 0x0000FF));
        layer.AddAnnote(Label(QStringLiteral("A"), 3.27, 0x00FF00));
        layer.AddAnnote(Label(QStringLiteral("A"), 3.27, 0x00FF00, 2));
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
    }
    CBaseGroup layer;
};

TEST_F(LabelEditor, LayerModeShowsSharedValuesOnly)
{
    CDlgMapTextEditor dlg(CDlgMapTextEditor::kLayer);
    dlg.LoadFromGroup(&layer);
    EXPECT_EQ(dlg.TextEdit()->toPlainText(), QStringLiteral("A"));
    EXPECT_TRUE(dlg.TextEdit()->isEnabled());
    // Layer mode rounds to one decimal, so 3.27 appears as 3.3.
    EXPECT_EQ(dlg.SizeEdit()->text(), QStringLiteral("3.3"));
    EXPECT_EQ(dlg.AngleEdit()->text(), QStringLiteral("15.0"));
    // One red and two green labels have no common colour, which the dialog reports as -1; the
    // missing anchor is likewise a list without a selection.
    EXPECT_EQ(dlg.Color(), -1);
    EXPECT_EQ(dlg.AnchorList()->currentIndex(), -1);
    EXPECT_FALSE(dlg.Flags().color);
    EXPECT_FALSE(dlg.Flags().anchor);
    EXPECT_TRUE(dlg.Flags().size);

    // The same label alone shows its size to two decimals.
    CDlgMapTextEditor single;
    single.LoadFromFeature(layer.GetAnnote(0));
    EXPECT_EQ(single.SizeEdit()->text(), QStringLiteral("3.27"));
}

TEST_F(LabelEditor, LayerModeWritesOnlyWhatIsSharedOrSet)
{
    // Taken before the dialog is applied, because ApplyToGroup changes these same labels in place.
    const auto before = States(layer);
    CDlgMapTextEditor dlg(CDlgMapTextEditor::kLayer);
    dlg.LoadFromGroup(&layer);
    dlg.OnItalic();
    dlg.SizeEdit()->setText(QStringLiteral("4"));
    // OnOK checks the boxes and ApplyToGroup then writes to the labels; a refusal stops the test
    // before anything is applied.
    ASSERT_TRUE(dlg.OnOK());
    dlg.ApplyToGroup(&layer);
    for (int i = 0; i < layer.GetAnnoteCount(); ++i) {
        SCOPED_TRACE(i);
        const D2AnnoteFeature* a = layer.GetAnnote(i);
        EXPECT_EQ(a->font.italic, 1);
        // Underline was shared and not touched, so it must come through the write unchanged.
        EXPECT_EQ(a->font.underline, 1);
        EXPECT_DOUBLE_EQ(a->size, 4.0);
        EXPECT_EQ(a->GetText(), QStringLiteral("A"));
        // Colours and locations differed and were not chosen: kept.
        EXPECT_EQ(a->color, std::get<7>(before[i]));
        EXPECT_EQ(a->anchor, std::get<8>(before[i]));
    }
}

TEST_F(LabelEditor, EmptiedBoxesLeaveTheirValuesAlone)
{
    // Each box that showed a shared value, emptied by the user: that value
    // of every label stays as it was (no size 0, no empty text).
    for (const char* box : {"text", "size", "angle"}) {
        SCOPED_TRACE(box);
        // Both labels are equal, so each box starts out filled. The values also survive one
        // decimal: 2.5 and 15.0 are shown exactly, while the fixture's 3.27 would be shown as 3.3
        // and could blur the comparison.
        CBaseGroup g;
        g.AddAnnote(Label(QStringLiteral("Same"), 2.5, 0));
        g.AddAnnote(Label(QStringLiteral("Same"), 2.5, 0));
        const auto before = States(g);
        CDlgMapTextEditor dlg(CDlgMapTextEditor::kLayer);
        dlg.LoadFromGroup(&g);
        const QString which = QString::fromLatin1(box);
        if (which == QLatin1String("text"))
            dlg.TextEdit()->clear();
        else if (which == QLatin1String("size"))
            dlg.SizeEdit()->clear();
        else
            dlg.AngleEdit()->clear();
        ASSERT_TRUE(dlg.OnOK());
        dlg.ApplyToGroup(&g);
        // The whole state is compared, so a change to a value other than the emptied one is caught
        // too.
        EXPECT_EQ(States(g), before);
    }
}

TEST_F(LabelEditor, DifferingTextsCannotBeEditedAndStay)
{
    // The texts are now A, B, A, so there is no common one to show.
    layer.GetAnnote(1)->SetText(QStringLiteral("B"));
    CDlgMapTextEditor dlg(CDlgMapTextEditor::kLayer);
    dlg.LoadFromGroup(&layer);
    EXPECT_FALSE(dlg.TextEdit()->isEnabled());
    EXPECT_TRUE(dlg.TextEdit()->toPlainText().isEmpty());
    // The empty text box does not block OK here, because it is disabled and stands for differing
    // texts.
    ASSERT_TRUE(dlg.OnOK());
    dlg.ApplyToGroup(&layer);
    EXPECT_EQ(layer.GetAnnote(0)->GetText(), QStringLiteral("A"));
    EXPECT_EQ(layer.GetAnnote(1)->GetText(), QStringLiteral("B"));
}

TEST_F(LabelEditor, RefusedInputsKeepTheDialogOpen)
{
    struct Case {
        int mode;
        const char* text;
        const char* size;
        bool accepted;
    };
    // Blanks and emptiness are different cases: three spaces in layer mode are refused, while a
    // fully emptied box means "leave alone" there. Single mode has no such meaning for an empty
    // size and refuses it.
    const Case cases[] = {
        {CDlgMapTextEditor::kLayer, "   ", "3", false}, // a blank label text
        {CDlgMapTextEditor::kLayer, "A", "x", false},
        {CDlgMapTextEditor::kSingle, "A", "abc", false},
        {CDlgMapTextEditor::kSingle, "A", "", false},
        {CDlgMapTextEditor::kSingle, "   ", "3", true}, // the caller decides about blanks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.size);
        // Without this the messages of earlier cases would be counted again below.
        zr::ZrUiScript::ClearRecords();
        // A new dialog for each case starts with a result other than Accepted, so an acceptance
        // can only come from this case's accept().
        CDlgMapTextEditor dlg(c.mode);
        if (c.mode == CDlgMapTextEditor::kLayer)
            dlg.LoadFromGroup(&layer);
        else
            dlg.LoadFromFeature(layer.GetAnnote(0));
        dlg.TextEdit()->setPlainText(QString::fromUtf8(c.text));
        dlg.SizeEdit()->setText(QString::fromUtf8(c.size));
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), c.accepted ? 0 : 1);
    }
}

TEST_F(LabelEditor, SingleModeWritesEveryValue)
{
    D2AnnoteFeature* a = layer.GetAnnote(0);
    a->anchor = 10; // a location without an item
    CDlgMapTextEditor dlg;
    dlg.LoadFromFeature(a);
    // No list entry matches anchor 10, so nothing is selected.
    EXPECT_EQ(dlg.AnchorList()->currentIndex(), -1);
    dlg.TextEdit()->setPlainText(QStringLiteral("New"));
    dlg.AngleEdit()->setText(QStringLiteral("-12.34"));
    dlg.OnBold();
    ASSERT_TRUE(dlg.OnOK());
    dlg.ApplyToFeature(a);
    EXPECT_EQ(a->GetText(), QStringLiteral("New"));
    // The angle is kept in whole tenths of a degree: -12.34 times ten is -123.4, stored as -123.
    EXPECT_EQ(a->font.escapement, -123);
    EXPECT_EQ(a->font.weight, 700);
    // Single mode writes the anchor even when none is selected, so 10 becomes -1. Layer mode would
    // have kept the old value.
    EXPECT_EQ(a->anchor, -1);
    // Two decimals are enough to carry 3.27 through the size box unchanged.
    EXPECT_DOUBLE_EQ(a->size, 3.27);
}

TEST_F(LabelEditor, PreviewDrawsTheLabelAndStopsOnBadNumbers)
{
    D2AnnoteFeature* a = layer.GetAnnote(0);
    a->anchor = 8;
    a->font.escapement = 0;
    a->size = 5.0;
    a->color = 0xFF0000; // blue
    CDlgMapTextEditor dlg;
    dlg.LoadFromFeature(a);
    // The preview is drawn into an image of the given size, so the dialog need not be shown.
    const QImage image = dlg.RenderPreview(QSize(240, 90));
    ASSERT_FALSE(image.isNull());
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The condition adds 1 or 0. Its limits are loose enough to count partly blended edge
            // pixels and still leave out white, which has high red and green.
            blue += c.blue() > 150 && c.red() < 100 && c.green() < 100;
        }
    EXPECT_GT(blue, 20); // the text, in the label's colour
    dlg.SizeEdit()->setText(QStringLiteral("big"));
    // A size that is no number gives a null image, not a preview drawn with the last good size.
    EXPECT_TRUE(dlg.RenderPreview(QSize(240, 90)).isNull());
}

// Adds a document whose page has a current layer with two labels of different text and colour. The
// tests run the whole command on it and then look at the page, its undo history and the modified
// flag.
class LabelEditingCommand : public LabelEditor {
protected:
    void SetUp() override
    {
        LabelEditor::SetUp();
        auto page = std::make_unique<zr::model::ZrBasemap>();
        auto g = std::make_unique<CBaseGroup>();
        g->AddAnnote(Label(QStringLiteral("One"), 2.0, 0));
        g->AddAnnote(Label(QStringLiteral("Two"), 2.0, 0x00FF00));
        page->AddGroupToView(QStringLiteral("Labels"), std::move(g), true);
        // The command works on the current layer, so one has to be chosen for the dialog to open
        // at all.
        page->SetCurrentGroup(QStringLiteral("Labels"), -1);
        doc.SetBasemap(std::move(page));
        // Reset last, so that a set flag in a test can only come from the command and not from
        // building the page.
        doc.SetModifiedFlag(false);
    }
    void TearDown() override
    {
        LabelEditor::TearDown();
        CBaseGroup::WaitForClearing();
    }
    zr::model::ZrBasemap& page() { return *doc.GetBasemap(); }
    zr::CMapDoc doc;
};

TEST_F(LabelEditingCommand, OkRecordsOneStepThatUndoesExactly)
{
    // After the edit this pointer serves only for comparing addresses; the layer itself is looked
    // up again.
    CBaseGroup* original = page().FindGroup(QStringLiteral("Labels"));
    const auto before = States(*original);
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CDlgMapTextEditor&>(d);
        dlg.OnItalic();
        dlg.SizeEdit()->setText(QStringLiteral("6"));
        dlg.accept();
        return d.result();
    });
    ASSERT_TRUE(zr::edit::EditLayerLabels(nullptr, doc));
    // Going through the current name also checks that the replaced layer is still the current one.
    CBaseGroup* current = page().FindGroup(page().GetCurrentGroupName());
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, original); // the clone took its place
    const auto after = States(*current);
    ASSERT_EQ(after.size(), 2u);
    for (const auto& s : after) {
        EXPECT_EQ(std::get<4>(s), 1);
        EXPECT_DOUBLE_EQ(std::get<1>(s), 6.0);
    }
    EXPECT_TRUE(doc.IsModified());
    // Two labels with two changes each still make a single step, so one Undo has to bring
    // everything back.
    ASSERT_EQ(page().GetHistory()->GetCount(), 1);

    page().GetHistory()->Undo();
    // Contents are compared and the layer is found by name, since undo and redo may put another
    // object in its place.
    EXPECT_EQ(States(*page().FindGroup(QStringLiteral("Labels"))), before);
    page().GetHistory()->Redo();
    EXPECT_EQ(States(*page().FindGroup(QStringLiteral("Labels"))), after);
}

TEST_F(LabelEditingCommand, CancelOrNoCurrentLayerChangesNothing)
{
    int runs = 0;
    zr::ZrModalDialog::SetRunner([&](QDialog&) {
        ++runs;
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(zr::edit::EditLayerLabels(nullptr, doc));
    page().SetCurrentGroup(QString(), -1);
    EXPECT_FALSE(zr::edit::EditLayerLabels(nullptr, doc));
    // The first call opened the dialog and was cancelled. The second returned false without
    // opening it, so the count stays at 1.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(page().GetHistory()->GetCount(), 0);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace label_editor_tests

/*
 * Edits label settings that are held as members between a load and an apply. ShowValues puts the
 * members into the controls, OnOK checks the controls and takes them back, and the Apply methods
 * write the members to one label or to a whole layer. The style buttons and the colour picker
 * change their members at once, while the typed and listed fields wait for OnOK. The preview fills
 * a temporary label from the live controls, so it shows edits before OK. In layer mode m_flags
 * decides which members are written.
 */
#include "map/dialogs/edit/CDlgMapTextEditor.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/edit/EditDialogText.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSize>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using zr::mapdlg::Tr;
using zr::model::D2AnnoteFeature;

namespace {

// Must equal the number of rows put into the anchor list, since ShowValues uses it to decide
// whether an anchor has a row.
constexpr int kAnchorItemCount = 9;
constexpr int kMaxAnchor = 14;

// The escapement (tenths of a degree) of an angle text, kept in range.
std::int32_t EscapementOf(const QString& angle)
{
    // An angle of "12.34" gives 123.4 tenths and is cut to 123, which is 12.3 degrees. The finite
    // test comes first because clamping does not remove a NaN, and the clamp comes before the cast
    // because converting a double outside the 32-bit range is undefined.
    const double tenths = zr::edit::ReadNumber(angle) * 10.0;
    if (!std::isfinite(tenths))
        return 0;
    return static_cast<std::int32_t>(std::trunc(std::clamp(tenths, -2147483648.0, 2147483647.0)));
}

// The frame the preview is painted in; it asks the dialog for the picture
// and keeps the last one while the inputs are not numbers.
class LabelPreview : public QFrame {
public:
    LabelPreview(const CDlgMapTextEditor* dialog, QWidget* parent) : QFrame(parent), m_dialog(dialog)
    {
        setFrameShape(QFrame::StyledPanel);
        setMinimumSize(240, 90);
    }
    void Refresh()
    {
        // The picture is made at exactly the size of the frame's contents. A null result changes
        // nothing and asks for no repaint.
        const QImage image = m_dialog->RenderPreview(contentsRect().size());
        if (!image.isNull()) {
            m_image = image;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        // Renders when there is no picture yet or the frame has been resized. Refresh asks for
        // another paint from inside this one, but that does not loop: the new picture has the size
        // of the contents, so the next paint skips this step. If the inputs are not numbers after
        // a resize, the old picture is drawn at its old size.
        if (m_image.isNull() || m_image.size() != contentsRect().size())
            Refresh();
        QPainter p(this);
        p.drawImage(contentsRect().topLeft(), m_image);
    }

private:
    const CDlgMapTextEditor* m_dialog;
    QImage m_image;
};

// Style sheets write red first, so 0x00BBEFFF with blue BB, green EF and red FF becomes #FFEFBB.
void ShowOnOff(QPushButton* button, bool on)
{
    // 0xBBEFFF is a pale yellow (0x00BBGGRR), 0xF0F0F0 the plain face.
    button->setStyleSheet(on ? QStringLiteral("QPushButton { background-color: #FFEFBB; }")
                             : QStringLiteral("QPushButton { background-color: #F0F0F0; }"));
}

} // namespace

// Any mode other than kLayer is taken as kSingle. The mode given here also settles whether a
// preview is created: the load methods set m_mode later but neither add nor remove the preview.
CDlgMapTextEditor::CDlgMapTextEditor(int mode, QWidget* parent)
    : CZoralDialogEx(parent), m_mode(mode == kLayer ? kLayer : kSingle)
{
    setWindowTitle(Tr("Label Editing", "注记编辑"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\AnnotationEditing.htm"));

    m_textEdit = new QPlainTextEdit(this);
    m_textEdit->setTabChangesFocus(true);
    m_textEdit->setFixedHeight(64);
    m_sizeEdit = new QLineEdit(this);
    m_angleEdit = new QLineEdit(this);
    m_anchorList = new QComboBox(this);
    // The row index is stored directly as the label's anchor, from 0 for bottom to 8 for center.
    // Reordering the rows or inserting one would change the meaning of anchors already stored in
    // labels.
    m_anchorList->addItems({Tr("Bottom", "下"), Tr("Bottom Left", "左下"), Tr("Left", "左"), Tr("Top Left", "左上"),
                            Tr("Top", "上"), Tr("Top Right", "右上"), Tr("Right", "右"), Tr("Bottom Right", "右下"),
                            Tr("Center", "中心")});
    m_fontList = new QFontComboBox(this);
    m_fontList->setEditable(true);
    m_colorButton = new zr::ZrColorButton(this);
    m_colorButton->setMinimumWidth(96);
    m_bold = new QPushButton(QStringLiteral("B"), this);
    m_italicButton = new QPushButton(QStringLiteral("I"), this);
    m_underlineButton = new QPushButton(QStringLiteral("U"), this);
    QFont f = font();
    f.setWeight(QFont::Bold);
    m_bold->setFont(f);
    // Starts again from the dialog's own font, so that the bold weight of the first button does
    // not carry over to this one.
    f = font();
    f.setItalic(true);
    f.setWeight(QFont::DemiBold);
    m_italicButton->setFont(f);
    f = font();
    f.setUnderline(true);
    f.setWeight(QFont::DemiBold);
    m_underlineButton->setFont(f);
    for (QPushButton* b : {m_bold, m_italicButton, m_underlineButton})
        b->setFixedWidth(32);
    m_bold->setToolTip(Tr("Bold", "粗体"));
    m_italicButton->setToolTip(Tr("Italic", "斜体"));
    m_underlineButton->setToolTip(Tr("Underline", "下划线"));
    m_sizeEdit->setToolTip(Tr("Text height in millimetres", "字高（毫米）"));
    m_angleEdit->setToolTip(Tr("Rotation in degrees, counter-clockwise", "旋转角度（度，逆时针）"));
    SetControlId(m_textEdit, 1856);
    SetControlId(m_fontList, 1855);
    SetControlId(m_colorButton, 1888);
    SetControlId(m_sizeEdit, 1899);
    SetControlId(m_angleEdit, 1900);
    SetControlId(m_underlineButton, 1901);
    SetControlId(m_italicButton, 1902);
    SetControlId(m_anchorList, 1903);
    SetControlId(m_bold, 1904);

    auto* grid = new QGridLayout;
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(Tr("Label Text", "注记内容"), m_textEdit), 0, 0, Qt::AlignTop);
    grid->addWidget(m_textEdit, 0, 1, 1, 3);
    grid->addWidget(label(Tr("Label Font", "字体"), m_fontList), 1, 0);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fontList, 1);
    fontRow->addWidget(m_bold);
    fontRow->addWidget(m_italicButton);
    fontRow->addWidget(m_underlineButton);
    grid->addLayout(fontRow, 1, 1, 1, 3);
    grid->addWidget(label(Tr("Label Size", "字高"), m_sizeEdit), 2, 0);
    grid->addWidget(m_sizeEdit, 2, 1);
    grid->addWidget(label(Tr("Label Angle", "角度"), m_angleEdit), 2, 2);
    grid->addWidget(m_angleEdit, 2, 3);
    grid->addWidget(label(Tr("Label Location", "注记位置"), m_anchorList), 3, 0);
    grid->addWidget(m_anchorList, 3, 1);
    grid->addWidget(label(Tr("Label Color", "颜色"), m_colorButton), 3, 2);
    grid->addWidget(m_colorButton, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    if (m_mode == kSingle) {
        auto* preview = new LabelPreview(this, this);
        SetControlId(preview, 1905);
        m_preview = preview;
        layout->addWidget(label(Tr("Preview", "预览"), preview));
        layout->addWidget(preview, 1);
        // These are the controls whose contents PreviewLabel reads directly. The style buttons and
        // the colour button are not connected here because their handlers refresh the preview
        // themselves. The preview is a child of the dialog, so the captured pointer stays valid
        // while the dialog's controls send signals.
        auto refresh = [preview] { preview->Refresh(); };
        connect(m_textEdit, &QPlainTextEdit::textChanged, this, refresh);
        connect(m_sizeEdit, &QLineEdit::textChanged, this, refresh);
        connect(m_angleEdit, &QLineEdit::textChanged, this, refresh);
        connect(m_anchorList, &QComboBox::currentIndexChanged, this, refresh);
        connect(m_fontList, &QComboBox::currentTextChanged, this, refresh);
    }
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Apply these label settings", "采用这些注记设置")));
    resize(500, m_mode == kSingle ? 400 : 260);

    connect(m_bold, &QPushButton::clicked, this, [this] { OnBold(); });
    connect(m_italicButton, &QPushButton::clicked, this, [this] { OnItalic(); });
    connect(m_underlineButton, &QPushButton::clicked, this, [this] { OnUnderline(); });
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnPickColor(); });
    // Comes last because it writes to the controls and refreshes the preview, which must exist by
    // then.
    ShowValues();
}

void CDlgMapTextEditor::LoadFromFeature(const D2AnnoteFeature* label)
{
    if (!label)
        return;
    m_mode = kSingle;
    // Size and angle are kept as text, the form the boxes use, so that an empty string can stand
    // for no common value. A size of 2.718 becomes "2.72", and that rounded value is what
    // ApplyToFeature writes back.
    m_size = QString::asprintf("%0.2lf", label->size);
    m_text = label->GetText();
    m_color = label->color;
    // An escapement of 125 tenths becomes "12.5", which EscapementOf turns back into 125.
    m_angle = QString::asprintf("%0.1lf", label->font.escapement / 10.0);
    m_anchor = label->anchor;
    m_face = label->GetFaceName();
    m_italic = label->font.italic;
    m_underline = label->font.underline;
    m_weight = label->font.weight;
    ShowValues();
}

void CDlgMapTextEditor::ApplyToFeature(D2AnnoteFeature* label) const
{
    if (!label)
        return;
    // The members are written without asking m_flags, which matters only for layers.
    label->font.escapement = EscapementOf(m_angle);
    label->color = m_color;
    label->anchor = m_anchor;
    label->SetFaceName(m_face);
    label->SetText(m_text);
    label->size = zr::edit::ReadNumber(m_size);
    label->font.weight = m_weight;
    label->font.italic = m_italic;
    label->font.underline = m_underline;
    // Reset last, once the text, font, size, angle and anchor that shape the label have their new
    // values.
    label->ResetBoundRect();
}

void CDlgMapTextEditor::LoadFromGroup(const zr::model::CBaseGroup* layer)
{
    if (!layer)
        return;
    m_mode = kLayer;
    // These starting values remain when the layer has no labels: the size box then shows "1.0",
    // the angle box "0.0" and the font Arial, while the other fields keep what the dialog held.
    QString text;
    double size = 1.0;
    double angle = 0.0;
    QString face = QStringLiteral("Arial");
    int weight = m_weight;
    std::uint8_t italic = m_italic;
    std::uint8_t underline = m_underline;
    std::int32_t color = m_color;
    int anchor = m_anchor;
    for (int i = 0; i < layer->GetAnnoteCount(); ++i) {
        const D2AnnoteFeature* a = layer->GetAnnote(i);
        if (!a)
            continue;
        const double aAngle = a->font.escapement / 10.0;
        // The first label supplies the values that the later ones are compared with.
        if (i == 0) {
            text = a->GetText();
            size = a->size;
            angle = aAngle;
            weight = a->font.weight;
            italic = a->font.italic;
            underline = a->font.underline;
            face = a->GetFaceName();
            color = a->color;
            anchor = a->anchor;
            continue;
        }
        // Each flag is combined with its old value, so one difference clears it for the rest of
        // the loop. With sizes 2.5, 2.5 and 3.0 the size flag survives the second label, falls at
        // the third, and the size box is left empty. Numbers are compared exactly, not as the
        // rounded text shown.
        m_flags.text = m_flags.text && a->GetText() == text;
        m_flags.size = m_flags.size && a->size == size;
        m_flags.angle = m_flags.angle && aAngle == angle;
        m_flags.weight = m_flags.weight && a->font.weight == weight;
        m_flags.italic = m_flags.italic && a->font.italic == italic;
        m_flags.underline = m_flags.underline && a->font.underline == underline;
        m_flags.face = m_flags.face && a->GetFaceName() == face;
        m_flags.color = m_flags.color && a->color == color;
        m_flags.anchor = m_flags.anchor && a->anchor == anchor;
    }
    m_text = m_flags.text ? text : QString();
    // One decimal is shown here, against two in single mode: a common size of 2.54 appears as
    // "2.5", and 2.5 is what OK then writes.
    m_size = m_flags.size ? QString::asprintf("%0.01lf", size) : QString();
    m_angle = m_flags.angle ? QString::asprintf("%0.1lf", angle) : QString();
    // The three style values have no empty state, so the buttons show the first label's style even
    // when the labels differ. The cleared flag keeps that style from being written until the user
    // clicks the button.
    m_weight = weight;
    m_italic = italic;
    m_underline = underline;
    m_face = m_flags.face ? face : QString();
    // Here -1 marks labels without a common colour. ShowColor and OnPickColor both test for it. An
    // anchor of -1 likewise selects no row.
    m_color = m_flags.color ? color : -1;
    m_anchor = m_flags.anchor ? anchor : -1;
    ShowValues();
    // Differing texts cannot be edited together.
    m_textEdit->setEnabled(m_flags.text);
}

void CDlgMapTextEditor::ApplyToGroup(zr::model::CBaseGroup* layer) const
{
    if (!layer)
        return;
    // Both are worked out once for all labels. After OnOK the flag of an empty box is false, so
    // the number obtained from empty text is not written.
    const double size = zr::edit::ReadNumber(m_size);
    const std::int32_t escapement = EscapementOf(m_angle);
    for (int i = 0; i < layer->GetAnnoteCount(); ++i) {
        D2AnnoteFeature* a = layer->GetAnnote(i);
        if (!a)
            continue;
        if (m_flags.text)
            a->SetText(m_text);
        if (m_flags.size)
            a->size = size;
        if (m_flags.angle)
            a->font.escapement = escapement;
        if (m_flags.weight)
            a->font.weight = m_weight;
        if (m_flags.italic)
            a->font.italic = m_italic;
        if (m_flags.underline)
            a->font.underline = m_underline;
        if (m_flags.face)
            a->SetFaceName(m_face);
        if (m_flags.color)
            a->color = m_color;
        if (m_flags.anchor)
            a->anchor = m_anchor;
        // Reset for each label after its values are in place. The layer itself is told once, after
        // the loop, rather than once per label.
        a->ResetBoundRect();
    }
    layer->FeaturesChanged();
}

void CDlgMapTextEditor::ShowValues()
{
    m_textEdit->setPlainText(m_text);
    m_sizeEdit->setText(m_size);
    m_angleEdit->setText(m_angle);
    // Anchor 8 selects the last row, while -1 or 9 selects none.
    m_anchorList->setCurrentIndex(m_anchor >= 0 && m_anchor < kAnchorItemCount ? m_anchor : -1);
    // The first font whose name starts with the face; a face the system
    // lacks is kept as typed rather than swapped for another font.
    const int found = m_face.isEmpty() ? -1 : m_fontList->findText(m_face, Qt::MatchStartsWith);
    m_fontList->setCurrentIndex(found);
    // The order matters: selecting index -1 clears the text of an editable combo box, so a face
    // without a match has to be typed in afterwards.
    if (found < 0)
        m_fontList->setEditText(m_face);
    ShowColor();
    // Stays last because it also refreshes the preview, which then sees all the controls filled.
    // The signals sent while the controls were being set may have drawn half-updated states before
    // that.
    ShowStyleButtons();
}

void CDlgMapTextEditor::ShowStyleButtons()
{
    ShowOnOff(m_bold, m_weight >= 700);
    ShowOnOff(m_italicButton, m_italic != 0);
    ShowOnOff(m_underlineButton, m_underline != 0);
    // The member is a plain QWidget pointer because the preview class is local to this file. It
    // holds either a LabelPreview or null, and null, as in a dialog built for a layer, skips the
    // refresh.
    if (auto* preview = static_cast<LabelPreview*>(m_preview))
        preview->Refresh();
}

void CDlgMapTextEditor::ShowColor()
{
    m_colorButton->SetColor(static_cast<std::uint32_t>(m_color));
    // Labels of differing colours: the button shows none of them.
    if (m_color == -1)
        m_colorButton->setText(QString());
}

void CDlgMapTextEditor::OnBold()
{
    // A click counts as setting the value, so in layer mode it goes to every label even where the
    // labels differed. Clicking again changes the value but does not take the flag back. Italic
    // and underline work the same way.
    m_flags.weight = true;
    m_weight = m_weight != 0 ? 0 : 700;
    ShowStyleButtons();
}

void CDlgMapTextEditor::OnItalic()
{
    m_flags.italic = true;
    // Any non-zero value counts as on: a loaded 255 goes to 0 at the first click and to 1 at the
    // next.
    m_italic = m_italic ? 0 : 1;
    ShowStyleButtons();
}

void CDlgMapTextEditor::OnUnderline()
{
    m_flags.underline = true;
    m_underline = m_underline ? 0 : 1;
    ShowStyleButtons();
}

void CDlgMapTextEditor::OnPickColor()
{
    QColor chosen;
    // The mark for differing colours is not a colour itself, so the picker opens on black then.
    // Cancelling returns before the flag is raised, and the labels keep their different colours.
    const QColor initial = m_color == -1 ? QColor(0, 0, 0) : zr::model::ColorRefToQColor(m_color);
    if (!zr::ZrColorPicker::GetColor(initial, chosen, this))
        return;
    m_flags.color = true;
    m_color = zr::model::QColorToColorRef(chosen);
    ShowColor();
    if (auto* preview = static_cast<LabelPreview*>(m_preview))
        preview->Refresh();
}

bool CDlgMapTextEditor::OnOK()
{
    // The fields are read into locals first, and the members change only after the last check has
    // passed. A refused OK therefore leaves the earlier values in place.
    const QString text = m_textEdit->toPlainText();
    const QString size = m_sizeEdit->text();
    const QString angle = m_angleEdit->text();
    ClearCheckSet();
    // A single label needs both numbers, so the boxes are checked even when empty. In layer mode
    // an empty box means the value is left alone.
    if (m_mode == kSingle) {
        AddCheckEditBox(m_sizeEdit, kReal, true);
        AddCheckEditBox(m_angleEdit, kReal, true);
    } else {
        // Only what the user filled is checked; a text of blanks is no label.
        if (m_textEdit->isEnabled() && !text.isEmpty() && text.trimmed().isEmpty()) {
            zr::ZrMessageBox::Show(Tr("\"Label Text\" must not be empty.", "“注记内容”不能为空。"));
            m_textEdit->setFocus();
            return false;
        }
        if (!size.isEmpty())
            AddCheckEditBox(m_sizeEdit, kReal, true);
        if (!angle.isEmpty())
            AddCheckEditBox(m_angleEdit, kReal, true);
    }
    if (!CheckControlSet())
        return false;
    // An index of -1 is accepted and means that no location is chosen.
    const int anchor = m_anchorList->currentIndex();
    if (anchor < -1 || anchor > kMaxAnchor)
        return false;
    if (m_mode == kLayer) {
        // A filled box is written to every label; a box left or made empty
        // leaves that value of the labels as it is (never size 0 or an
        // empty text).
        m_flags.text = m_textEdit->isEnabled() && !text.isEmpty();
        m_flags.size = !size.isEmpty();
        m_flags.angle = !angle.isEmpty();
    }
    // A disabled box belongs to a layer with differing texts, and its contents are not taken over.
    if (m_textEdit->isEnabled())
        m_text = text;
    m_size = size;
    m_angle = angle;
    m_anchor = anchor;
    m_face = m_fontList->currentText().trimmed();
    // For a layer with mixed fonts, entering a face raises the flag and gives that face to all its
    // labels. Left empty, the flag stays cleared and each label keeps its own font. The location
    // below follows the same pattern.
    if (!m_face.isEmpty())
        m_flags.face = true;
    if (m_anchor != -1)
        m_flags.anchor = true;
    return true;
}

// The dialog closes only when OnOK has taken the fields over, so after an accepted dialog the
// members are ready for ApplyToFeature or ApplyToGroup.
void CDlgMapTextEditor::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

// Typed and listed values come from the controls, because their members are not updated before OK.
// Colour and style come from the members, which the buttons change at once. Both numbers are
// tested before the label is touched, so a false result leaves it unchanged.
bool CDlgMapTextEditor::PreviewLabel(D2AnnoteFeature& label) const
{
    const QString size = m_sizeEdit->text().trimmed();
    const QString angle = m_angleEdit->text().trimmed();
    if (!ProcessTools::IsNumber(size) || !ProcessTools::IsAllNumber(angle))
        return false;
    label.font.escapement = EscapementOf(angle);
    label.color = m_color;
    label.anchor = m_anchorList->currentIndex();
    label.SetFaceName(m_fontList->currentText().trimmed());
    label.SetText(m_textEdit->toPlainText());
    label.size = zr::edit::ReadNumber(size);
    label.font.weight = m_weight;
    label.font.italic = m_italic;
    label.font.underline = m_underline;
    return true;
}

QImage CDlgMapTextEditor::RenderPreview(const QSize& size) const
{
    // Both early returns give a null image, which tells the preview frame to keep its last
    // picture.
    if (size.isEmpty())
        return {};
    D2AnnoteFeature label;
    if (!PreviewLabel(label))
        return {};
    QImage image(size, QImage::Format_RGB32);
    // Converts dots per inch to dots per metre in whole numbers: 96 gives 960000 / 254 = 3779.
    image.setDotsPerMeterX(logicalDpiX() * 10000 / 254);
    image.setDotsPerMeterY(logicalDpiY() * 10000 / 254);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPoint centre(size.width() / 2, size.height() / 2);
    p.setPen(QPen(QColor(255, 0, 0), 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // This small ring marks the point the label is placed at. It is drawn before the label, so the
    // label's strokes lie on top of it.
    p.drawEllipse(QRect(centre.x() - 2, centre.y() - 2, 4, 4));
    // The label drawn by its own renderer, in page units with the page's
    // origin at the frame's centre: its height in pixels is the size in
    // millimetres at the screen's resolution.
    zr::model::MapDrawContext ctx;
    ctx.SetPixelsPerCm(logicalDpiX() / 2.54, logicalDpiY() / 2.54);
    ctx.SetZoom(1.0);
    ctx.GetDeviceOrigin() = centre;
    // The size goes from millimetres to centimetres and then to whole pixels. At 96 dpi there are
    // about 37.8 pixels to a centimetre, so a 5 mm label gives 18.9, cut to 18. The result serves
    // only as the range test below and is not handed to the label.
    const double px = std::trunc(ctx.PageLengthXToDevice(label.size * 0.1));
    label.pageUnits = true;
    label.x = 0.0;
    label.y = 0.0;
    // Sizes that come to less than one pixel, such as 0.2 mm at 96 dpi, and negative or huge ones
    // are not drawn. The picture then shows the ring alone and is still a valid image, so it
    // replaces the previous one.
    if (px > 0.0 && px < 20000.0)
        label.DrawGdiPlus(&p, &ctx, 255);
    return image;
}

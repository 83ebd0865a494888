/*
 * Edits the settings of a text balloon and converts them between three forms: stored texts, the
 * parameter struct and the dialog's fields. Initialize() reads the ini section into the fields, so
 * SetSettingsFile() has to come first. OnLocation() hands the view's mouse input to a small state
 * machine driven by m_clickCount, and its third click fills the geometry fields through OnDrawn().
 * OnOK() checks the fields, writes their texts and builds the result from those same texts, so the
 * caller sees the values as they were stored, rounding included.
 */
#include "map/dialogs/layout/CDlgTextBallon.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/layout/FaceFontList.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "map/view/MapViewOverlays.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLine>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

namespace zr::layout {

namespace {

// One set of keys serves both reading and writing, so the two directions cannot drift apart. The
// arrow location keys hold the leader's end at the box (BoxX, BoxY), while the plain location keys
// hold the point the arrow points at (TargetX, TargetY).
const QString kBalloonKeyText = QStringLiteral("TEXT");
const QString kBalloonKeyArrowX = QStringLiteral("XArrowLocation");
const QString kBalloonKeyArrowY = QStringLiteral("YArrowLocation");
const QString kBalloonKeyX = QStringLiteral("XLocation");
const QString kBalloonKeyY = QStringLiteral("YLocation");
const QString kBalloonKeyWidth = QStringLiteral("Width");
const QString kBalloonKeyHeight = QStringLiteral("Height");
const QString kBalloonKeyFont = QStringLiteral("Font");
const QString kBalloonKeyJustification = QStringLiteral("Justification");
const QString kBalloonKeyArrowSize = QStringLiteral("ArrowSize");
const QString kBalloonKeyArrowThickness = QStringLiteral("ArrowThickness");
const QString kBalloonKeyArrowType = QStringLiteral("ArrowType");

} // namespace

items::TextBalloonParam BalloonParamFromTexts(const StoredText& stored)
{
    // The fallback applies only when the lookup gives nothing, or when no lookup function was
    // passed at all. A key stored with an empty text keeps that text, so an empty arrow size
    // becomes 0 and not 2.5.
    const auto text = [&](const QString& key, const char* fallback) {
        const std::optional<QString> value = stored ? stored(key) : std::nullopt;
        return value ? *value : QString::fromLatin1(fallback);
    };
    items::TextBalloonParam p;
    p.Text = text(kBalloonKeyText, "");
    p.BoxX = zr::Atof(text(kBalloonKeyArrowX, "0"));
    p.BoxY = zr::Atof(text(kBalloonKeyArrowY, "0"));
    p.TargetX = zr::Atof(text(kBalloonKeyX, "0"));
    p.TargetY = zr::Atof(text(kBalloonKeyY, "0"));
    p.Width = zr::Atof(text(kBalloonKeyWidth, "0"));
    p.Height = zr::Atof(text(kBalloonKeyHeight, "0"));
    p.Font = text(kBalloonKeyFont, "Arial");
    p.Justification = zr::Atoi(text(kBalloonKeyJustification, "0"));
    p.ArrowSize = zr::Atof(text(kBalloonKeyArrowSize, "2.5"));
    p.ArrowThickness = zr::Atof(text(kBalloonKeyArrowThickness, "0.5"));
    p.ArrowType = zr::Atoi(text(kBalloonKeyArrowType, "0"));
    return p;
}

// The formats limit what survives storage: "%lf" keeps six decimals, so 10.12345678 is stored as
// 10.123457, and "%g" keeps six significant digits, so 1.23456789 is stored as 1.23457.
std::vector<std::pair<QString, QString>> BalloonParamTexts(const items::TextBalloonParam& p)
{
    return {{kBalloonKeyText, p.Text},
            {kBalloonKeyArrowX, zr::Format("%lf", p.BoxX)},
            {kBalloonKeyArrowY, zr::Format("%lf", p.BoxY)},
            {kBalloonKeyX, zr::Format("%lf", p.TargetX)},
            {kBalloonKeyY, zr::Format("%lf", p.TargetY)},
            {kBalloonKeyWidth, zr::Format("%lf", p.Width)},
            {kBalloonKeyHeight, zr::Format("%lf", p.Height)},
            {kBalloonKeyFont, p.Font},
            {kBalloonKeyJustification, zr::Format("%d", int(p.Justification))},
            {kBalloonKeyArrowSize, zr::Format("%g", p.ArrowSize)},
            {kBalloonKeyArrowThickness, zr::Format("%g", p.ArrowThickness)},
            {kBalloonKeyArrowType, zr::Format("%d", int(p.ArrowType))}};
}

} // namespace zr::layout

using zr::layout::kTextBalloonSection;

CDlgTextBallon::CDlgTextBallon(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Draw Text on Map", "在地图上绘制文本"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\NewMapFolder\\MapTemplateManagement.htm"));

    m_text = new QLineEdit(this);
    m_text->setMaxLength(256);
    m_text->setMinimumWidth(320);
    m_text->setToolTip(Tr("The text in the balloon's box", "文本框中的文字"));
    const auto number = [this](const char* tipEn, const char* tipZh) {
        auto* edit = new QLineEdit(this);
        edit->setToolTip(Tr(tipEn, tipZh));
        return edit;
    };
    m_arrowX = number("Map X of the leader's end at the box", "引线在文本框一端的地图X坐标");
    m_arrowY = number("Map Y of the leader's end at the box", "引线在文本框一端的地图Y坐标");
    m_x = number("Map X of the point the arrow points at", "箭头所指点的地图X坐标");
    m_y = number("Map Y of the point the arrow points at", "箭头所指点的地图Y坐标");
    m_width = number("Box extent in X from the leader's end (map units)", "文本框自引线端起的X向范围(地图单位)");
    m_height = number("Box extent in Y from the leader's end (map units)", "文本框自引线端起的Y向范围(地图单位)");
    m_font = zr::layout::MakeFaceFontList(this);
    m_font->setToolTip(Tr("Font of the text", "文字的字体"));
    m_justification = new QComboBox(this);
    m_justification->setToolTip(Tr("Where the text sits in the box", "文字在文本框中的位置"));
    m_arrowSize = number("Size of the arrow head", "箭头的大小");
    m_lineWeight = number("Line weight of the leader, the arrow and the box", "引线、箭头和文本框的线宽");
    m_arrowType = new QComboBox(this);
    m_arrowType->setToolTip(Tr("Shape of the arrow head", "箭头的形状"));
    m_location = new QPushButton(Tr("Location", "定位"), this);
    m_location->setToolTip(Tr("Draw the leader and then the box on the map", "在地图上先画引线再画文本框"));

    auto* grid = new QGridLayout;
    int row = 0;
    // Lays out up to two label and field pairs on one grid row, labels in columns 0 and 2, fields
    // in 1 and 3, then moves on to the next row. A null second widget leaves columns 2 and 3 free.
    const auto pair = [&](const char* en1, const char* zh1, QWidget* w1, const char* en2, const char* zh2,
                          QWidget* w2) {
        grid->addWidget(new QLabel(Tr(en1, zh1), this), row, 0);
        grid->addWidget(w1, row, 1);
        if (w2) {
            grid->addWidget(new QLabel(Tr(en2, zh2), this), row, 2);
            grid->addWidget(w2, row, 3);
        }
        ++row;
    };
    grid->addWidget(new QLabel(Tr("Text", "文本"), this), row, 0);
    grid->addWidget(m_text, row, 1, 1, 3);
    ++row;
    pair("X Arrow Locate", "箭头X坐标", m_arrowX, "Y Arrow Locate", "箭头Y坐标", m_arrowY);
    pair("X Locate", "X坐标", m_x, "Y Locate", "Y坐标", m_y);
    pair("Width", "宽度", m_width, "Height", "高度", m_height);
    pair("Font", "字体", m_font, "Text Position", "文本位置", m_justification);
    pair("Arrow Size (mm)", "箭头大小(mm)", m_arrowSize, "Line Weight(mm)", "线宽(mm)", m_lineWeight);
    pair("Arrow Type", "箭头类型", m_arrowType, "", "", nullptr);
    // The last pair() call has already advanced row, so row - 1 is the arrow type's row, whose
    // right half was left empty for this button.
    grid->addWidget(m_location, row - 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Keep the balloon's settings and draw it on the map",
                                                     "保存文本框设置并绘制到地图上"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(m_location, &QPushButton::clicked, this, [this] { OnLocation(); });
}

CDlgTextBallon::~CDlgTextBallon() = default;

void CDlgTextBallon::SetView(zr::CDlgMapView* view)
{
    m_view = view;
}

// The path is kept for Initialize(), which reads the section through it, while m_settings is what
// OnOK() writes through. Both are set here so that they refer to the same file.
void CDlgTextBallon::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_iniPath = iniPath;
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kTextBalloonSection, projectFolder);
}

zr::items::TextBalloonParam CDlgTextBallon::ReadBalloonParams(const QString& iniPath)
{
    zr::ZrIniFile file;
    if (!iniPath.isEmpty() && QFileInfo(iniPath).isFile())
        file.Load(iniPath);
    // HasKey() is asked first so that a missing key gives nothing and gets its default, while a
    // key that is present but empty is passed on as an empty text.
    return zr::layout::BalloonParamFromTexts([&file](const QString& key) -> std::optional<QString> {
        if (!file.HasKey(kTextBalloonSection, key))
            return std::nullopt;
        return file.GetString(kTextBalloonSection, key);
    });
}

void CDlgTextBallon::Initialize()
{
    // Both lists are cleared first so that a second Initialize() does not double their entries.
    // The order of the entries matters: the index itself is stored, so 0, 1 and 2 mean left,
    // center and right, and reordering them would change the meaning of saved settings.
    m_justification->clear();
    m_justification->addItems({Tr("Left", "左对齐"), Tr("Center", "居中"), Tr("Right", "右对齐")});
    m_arrowType->clear();
    m_arrowType->addItems({Tr("Solid", "实心"), Tr("Round Bar", "圆杆")});
    // Without a project nothing is stored: the defaults.
    ShowParam(ReadBalloonParams(m_iniPath));
}

void CDlgTextBallon::ShowParam(const zr::items::TextBalloonParam& p)
{
    const auto show = [](QLineEdit* edit, double value) { edit->setText(zr::FormatGeneral(value, 15)); };
    m_text->setText(p.Text);
    show(m_arrowX, p.BoxX);
    show(m_arrowY, p.BoxY);
    show(m_x, p.TargetX);
    show(m_y, p.TargetY);
    show(m_width, p.Width);
    show(m_height, p.Height);
    zr::layout::SelectFace(*m_font, p.Font);
    // A stored index outside the list selects nothing instead of some other entry; for example, an
    // arrow type of 2 in this two-entry list shows blank.
    const auto choose = [](QComboBox* list, int index) {
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    };
    choose(m_justification, p.Justification);
    show(m_arrowSize, p.ArrowSize);
    show(m_lineWeight, p.ArrowThickness);
    choose(m_arrowType, p.ArrowType);
}

bool CDlgTextBallon::OnLocation()
{
    // A drawing starts from zero clicks, also when an earlier one was abandoned halfway. This is
    // done before Start(), because from then on the callbacks read and change this state.
    m_clickCount = 0;
    m_clicks.clear();
    zr::MapPickRequest request;
    request.kind = zr::MapPickKind::Raw;
    request.instruction = QStringLiteral("Please draw the line first and then draw the text box!");
    request.view = m_view;
    request.frame = m_frame;
    request.raw = [this](QEvent::Type type, QPoint p, Qt::MouseButton button) { OnDrawingMouse(type, p, button); };
    request.rawOverlay = [this](QPainter& painter) { PaintDrawing(painter); };
    if (!zr::MapPickSession::Instance().Start(*this, std::move(request)))
        return false;
    // The user clicks while the map goes on drawing: the busy cursor is the
    // view's own, put back when the drawing ends.
    if (zr::ZrPageView* view = zr::MapPickSession::Instance().View())
        view->Viewport()->setCursor(Qt::BusyCursor);
    return true;
}

// Follows the same states as PaintDrawing(), so a shape added there must be covered here too or it
// leaves traces on the map. With 0 or 3 clicks nothing is drawn and the rectangle is null. A first
// click at (40,100) with the pointer at (100,160) gives x from 38 to 102 and y from 98 to 162.
QRect CDlgTextBallon::DrawingBounds() const
{
    QRect r;
    if (m_clickCount == 1 || m_clickCount == 2)
        r = QRect(m_anchor, m_last).normalized();
    // After the second click the rubber box starts at the leader's end, so the finished leader has
    // to be added to the area separately.
    if (m_clickCount == 2 && m_clicks.size() >= 2)
        r |= QRect(m_clicks[0], m_clicks[1]).normalized();
    // Grown by the pen's width and a pixel of rounding on each side.
    return r.isNull() ? r : r.adjusted(-2, -2, 2, 2);
}

// Presses one and two each anchor a new rubber shape, moves stretch it, and the release after
// press three ends the drawing. Events that change nothing return early and so cause no repaint.
void CDlgTextBallon::OnDrawingMouse(QEvent::Type type, QPoint p, Qt::MouseButton button)
{
    zr::CDlgMapView* view = m_view;
    if (!view)
        return;
    // Taken before the state changes, since the old shape's area can no longer be computed
    // afterwards.
    const QRect before = DrawingBounds();
    switch (type) {
    case QEvent::MouseButtonPress:
        if (button != Qt::LeftButton || m_clickCount >= 3)
            return;
        ++m_clickCount;
        m_clicks.push_back(p);
        // The third press leaves the anchor alone: it only records the box's opposite corner, and
        // with the count at 3 the rubber shapes disappear.
        if (m_clickCount <= 2)
            m_anchor = m_last = p;
        break;
    case QEvent::MouseMove:
        if (m_clickCount != 1 && m_clickCount != 2)
            return;
        m_last = p;
        break;
    case QEvent::MouseButtonRelease: {
        // Releases of the first two clicks are ignored. The corner is where the third press
        // happened, not where the button came up.
        if (button != Qt::LeftButton || m_clickCount != 3)
            return;
        // The clicks are moved to a local and the state is reset before the session ends, so a
        // repaint caused by Cancel() finds no drawing under way and OnDrawn() still has its three
        // points.
        const std::vector<QPoint> clicks = std::move(m_clicks);
        m_clicks.clear();
        m_clickCount = 0;
        const zr::model::ZrBasemap* page = view->GetPage();
        const zr::model::MapDrawContext* dc = page ? page->GetDrawContext() : nullptr;
        // The view goes back to its own input and the dialog comes back.
        zr::MapPickSession::Instance().Cancel();
        // Without a page or its draw context the pixels cannot be converted to map coordinates, so
        // the dialog's fields stay as they were.
        if (dc)
            OnDrawn(clicks, *dc);
        return;
    }
    default:
        return;
    }
    // Both areas are repainted: the old one to erase the previous shape, the new one to show the
    // current shape. Right after the third press only the old one is left.
    const QRect after = DrawingBounds();
    if (!before.isNull() || !after.isNull())
        view->Viewport()->update(QRegion(before) + QRegion(after));
}

// One click shows the leader following the pointer; two clicks show the fixed leader and the box
// following the pointer.
void CDlgTextBallon::PaintDrawing(QPainter& painter) const
{
    if (m_clickCount == 2 && m_clicks.size() >= 2) {
        zr::MapViewRubberLine(painter, QLine(m_clicks[0], m_clicks[1]));
        zr::MapViewRubberRect(painter, QRect(m_anchor, m_last).normalized());
    } else if (m_clickCount == 1) {
        zr::MapViewRubberLine(painter, QLine(m_anchor, m_last));
    }
}

void CDlgTextBallon::OnDrawn(const std::vector<QPoint>& clicks, const zr::model::MapDrawContext& dc)
{
    if (clicks.size() != 3)
        return;
    const zr::model::D2DPoint target = dc.DeviceToMap(clicks[0]);
    const zr::model::D2DPoint arrow = dc.DeviceToMap(clicks[1]);
    const zr::model::D2DPoint corner = dc.DeviceToMap(clicks[2]);
    const auto show = [](QLineEdit* edit, double value) { edit->setText(zr::FormatGeneral(value, 15)); };
    show(m_x, target.x);
    show(m_y, target.y);
    show(m_arrowX, arrow.x);
    show(m_arrowY, arrow.y);
    // The extents are signed and run from the leader's end to the opposite corner. With the
    // leader's end at x = 100 and the corner at x = 80 the width is -20, so the box lies on the
    // side the user drew it.
    show(m_width, corner.x - arrow.x);
    show(m_height, corner.y - arrow.y);
}

bool CDlgTextBallon::OnOK()
{
    // OnOK() runs again after a refused attempt, so the set of checks is rebuilt from empty each
    // time.
    ClearCheckSet();
    AddCheckEditBox(m_text, kTextNotEmpty, true);
    for (QLineEdit* edit : {m_arrowX, m_arrowY, m_x, m_y, m_width, m_height, m_arrowSize, m_lineWeight})
        AddCheckEditBox(edit, kReal, true);
    AddCheckComboBox(m_font, kInteger, true);
    AddCheckComboBox(m_justification, kInteger, true);
    AddCheckComboBox(m_arrowType, kInteger, true);
    if (!CheckControlSet())
        return false;
    const double weight = zr::Atof(m_lineWeight->text());
    // Written as a negated comparison so that NaN is refused as well; weight <= 0.0 would let it
    // through.
    if (!(weight > 0.0)) {
        zr::ZrMessageBox::Warning(
            QStringLiteral("The lineweight setting is incorrect, please enter a number greater than 0!"),
            QStringLiteral("Tip!"), this);
        return false;
    }
    zr::items::TextBalloonParam p;
    p.Text = m_text->text();
    p.BoxX = zr::Atof(m_arrowX->text());
    p.BoxY = zr::Atof(m_arrowY->text());
    p.TargetX = zr::Atof(m_x->text());
    p.TargetY = zr::Atof(m_y->text());
    p.Width = zr::Atof(m_width->text());
    p.Height = zr::Atof(m_height->text());
    p.Font = m_font->currentText();
    p.Justification = m_justification->currentIndex();
    p.ArrowSize = zr::Atof(m_arrowSize->text());
    p.ArrowThickness = weight;
    p.ArrowType = m_arrowType->currentIndex();

    const std::vector<std::pair<QString, QString>> texts = zr::layout::BalloonParamTexts(p);
    for (const auto& [key, value] : texts)
        m_settings.SetText(key, value);
    m_settings.Write();
    // The balloon gets what "Custom Text" reads back from the settings.
    m_result = zr::layout::BalloonParamFromTexts([&texts](const QString& key) -> std::optional<QString> {
        for (const auto& [k, v] : texts)
            if (k == key)
                return v;
        return std::nullopt;
    });
    return true;
}

// Closing with OK goes through the checks here; when OnOK() refuses, the base accept() is not
// called and the dialog stays open with its inputs.
void CDlgTextBallon::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

/*
 * Carries one set of inputs around the dialog. Initialize reads the current line's channels and
 * the remembered settings into an EMWireInputs, Apply puts it on the controls, and Inputs reads it
 * back for OnOK, which checks the controls, fills and builds the layer, then writes the settings.
 * The transmitters have no controls here: they live in m_loops, m_dipole and m_lines, which
 * OnSetTransmitter edits through child dialogs. The database must be set before Initialize, and
 * the page before OK.
 */
#include "processing/emwire/CDlgEMWire.h"

#include "processing/emwire/CDlgEMWire_Dipole.h"
#include "processing/emwire/CDlgEMWire_Line.h"
#include "processing/emwire/CDlgEMWire_Loop.h"
#include "processing/emwire/EMWireDialogParts.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/items/CEMWire.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

using emwire::Tr;

namespace {

// The buddy is set by hand because QFormLayout sets one only when it makes the label from a text
// for a widget field. The transmitter row holds a layout, so its label has to be tied to the list
// explicitly.
QLabel* Label(QWidget* owner, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, owner);
    label->setBuddy(buddy);
    return label;
}

// Selects `position` when the list has it, else nothing.
void SelectPosition(QComboBox* list, int position)
{
    // A remembered position can be past the end when the current line has fewer channels: position
    // 12 in a list of 8 gives -1, so the box shows no text instead of a wrong column.
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

// Copies the inputs into the layer without checking them. The sizes are still text here and are
// converted with Atof, so OnOK has to pass its real-number checks first.
void FillWireParam(zr::items::CEMWire& layer, const emwire::EMWireInputs& in)
{
    zr::items::EMWireParam& p = layer.Param;
    p.XChannel = in.xChannel;
    p.YChannel = in.yChannel;
    p.DrawLine = in.drawLine;
    // The cast keeps the 32 bits: 0xFF000000 is stored as a negative number and gives the same
    // colour when cast back.
    p.LineColor = static_cast<std::int32_t>(in.lineColor);
    p.LineWidth = zr::Atof(in.lineWidth);
    p.LineIDPos = in.lineIdPos;
    p.LineIDFontSize = zr::Atof(in.lineIdFontSize);
    p.LineIDOffset = zr::Atof(in.lineIdOffset);
    p.PointSymbol = in.pointSymbol;
    p.PointSize = zr::Atof(in.pointSize);
    p.PointColor = static_cast<std::int32_t>(in.pointColor);
    p.TransmitType = in.transmitType;
    p.DipoleName = in.dipole.name;
    // The channel's position in the line, or -1 when the name matches no channel and is a fixed
    // label.
    p.DipoleID = in.dipole.nameChannel;
    p.DipoleXOffset = in.dipole.xOffset;
    p.DipoleYOffset = in.dipole.yOffset;
    p.DipoleLength = in.dipole.length;
    p.DipoleWidth = in.dipole.width;
    p.DipoleAzimuth = in.dipole.azimuth;
    p.DipoleColorType = in.dipole.colorType;
    p.DipoleColor = static_cast<std::int32_t>(in.dipole.color);
    // Loops and line sources belong to the layer itself, not to Param. Both are copied whichever
    // TransmitType is selected, as the dipole is above.
    layer.Loops = in.loops;
    layer.LineSources = in.lines;
}

} // namespace

// Builds the controls and their layout only. The lists stay empty until Initialize fills them for
// a database.
CDlgEMWire::CDlgEMWire(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("EM Wiring Map", "电磁布线图"));
    SetHelpPath(emwire::kEMWireHelp);

    const auto list = [this](int id) {
        auto* combo = new QComboBox(this);
        combo->setMinimumWidth(150);
        SetControlId(combo, id);
        return combo;
    };
    const auto edit = [this](int id) {
        auto* box = new QLineEdit(this);
        SetControlId(box, id);
        return box;
    };
    // The controls are created before the form rows, since each Label call needs its buddy to
    // exist.
    m_x = list(2031);
    m_y = list(2053);
    m_drawLine = list(1344);
    m_lineIdPos = list(1345);
    m_symbol = list(2404);
    m_transmit = list(1347);
    m_lineWidth = edit(1717);
    m_fontSize = edit(1111);
    m_offset = edit(1112);
    m_pointSize = edit(1151);
    // A picked colour goes through SetLineColor, which uses m_lineColorButton. That pointer is
    // assigned only when MakeColorButton returns, so the callback must not run while the button is
    // being made.
    m_lineColorButton = emwire::MakeColorButton(this, m_lineColor, [this](std::uint32_t c) { SetLineColor(c); });
    m_pointColorButton = emwire::MakeColorButton(this, m_pointColor, [this](std::uint32_t c) { SetPointColor(c); });
    SetControlId(m_lineColorButton, 1732);
    SetControlId(m_pointColorButton, 2405);
    m_set = emwire::MakeButton(this, Tr("Set", "设置"), QStyle::SP_FileDialogDetailedView,
                               Tr("Edit the transmitters of the kind selected", "编辑所选类型的发射源"));
    SetControlId(m_set, 2406);

    auto* lines = new QGroupBox(Tr("Survey Lines", "测线"), this);
    auto* lineForm = new QFormLayout(lines);
    lineForm->addRow(Label(this, Tr("X Coordinate", "X坐标"), m_x), m_x);
    lineForm->addRow(Label(this, Tr("Y Coordinate", "Y坐标"), m_y), m_y);
    lineForm->addRow(Label(this, Tr("Whether to Draw Lines", "是否绘制测线"), m_drawLine), m_drawLine);
    lineForm->addRow(Label(this, Tr("Lines Color", "测线颜色"), m_lineColorButton), m_lineColorButton);
    lineForm->addRow(Label(this, Tr("Lines Weight(mm)", "测线线宽(mm)"), m_lineWidth), m_lineWidth);
    lineForm->addRow(Label(this, Tr("Lines Number Position", "线号位置"), m_lineIdPos), m_lineIdPos);
    lineForm->addRow(Label(this, Tr("Lines Number Font Size", "线号字体大小"), m_fontSize), m_fontSize);
    lineForm->addRow(Label(this, Tr("Line Number Offset", "线号偏移"), m_offset), m_offset);

    auto* points = new QGroupBox(Tr("Stations and Transmitter", "测点与发射源"), this);
    auto* pointForm = new QFormLayout(points);
    pointForm->addRow(Label(this, Tr("Points Symbol", "测点符号"), m_symbol), m_symbol);
    pointForm->addRow(Label(this, Tr("Points Symbol Size", "测点符号大小"), m_pointSize), m_pointSize);
    pointForm->addRow(Label(this, Tr("Points Symbol Color", "测点符号颜色"), m_pointColorButton), m_pointColorButton);
    auto* transmitRow = new QHBoxLayout;
    transmitRow->addWidget(m_transmit, 1);
    transmitRow->addWidget(m_set);
    pointForm->addRow(Label(this, Tr("Transmitter Equipment", "发射装置"), m_transmit), transmitRow);

    auto* columns = new QHBoxLayout;
    columns->addWidget(lines, 1);
    // The right group has four rows against eight on the left; aligning it to the top keeps it
    // from being stretched to the same height.
    columns->addWidget(points, 1, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Draw the wiring map on the map", "在地图上绘制布线图")));

    connect(m_set, &QPushButton::clicked, this, &CDlgEMWire::OnSetTransmitter);
}

// The controls are deleted through their Qt parent, and the database, document and page are only
// pointed to, so nothing is released here.
CDlgEMWire::~CDlgEMWire() = default;

// The page is taken once, at this call. A null document also clears a page given earlier by
// SetPage, so a caller that uses both must call SetPage last.
void CDlgEMWire::SetMapDocument(zr::CMapDoc* doc)
{
    m_doc = doc;
    m_page = doc ? doc->GetBasemap() : nullptr;
}

// Changes the member and the button together. Inputs reads the member, so setting the colour on
// the button alone would not reach the layer.
void CDlgEMWire::SetLineColor(std::uint32_t color)
{
    m_lineColor = color;
    m_lineColorButton->SetColor(color);
}

void CDlgEMWire::SetPointColor(std::uint32_t color)
{
    m_pointColor = color;
    m_pointColorButton->SetColor(color);
}

// Clears everything first, so it can be called again after the database or its current line
// changes.
void CDlgEMWire::Initialize()
{
    for (QComboBox* c : {m_x, m_y, m_drawLine, m_lineIdPos, m_symbol, m_transmit})
        c->clear();
    for (QLineEdit* e : {m_lineWidth, m_fontSize, m_offset, m_pointSize})
        e->clear();
    SetLineColor(0);
    SetPointColor(0);
    // Transmitters given by SetLoops or SetLineSources before this call are dropped; set them
    // afterwards.
    m_loops.clear();
    m_lines.clear();
    m_dipole = {};
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (!line)
        return;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* channel = line->GetChannel(c);
        // A null channel still gets an empty entry, because a list position is used directly as a
        // channel index. If channel 2 were skipped, channel 3 would sit at position 2 and the
        // wrong column would be stored.
        const QString name = channel ? channel->GetChannelName() : QString();
        m_x->addItem(name);
        m_y->addItem(name);
    }
    // The position of a choice is the value stored in the layer and the settings, so new choices
    // belong at the end. The transmitter order must also match the cases in OnSetTransmitter.
    m_drawLine->addItems({Tr("Draw", "绘制"), Tr("No Draw", "不绘制")});
    m_lineIdPos->addItems({Tr("Start and End", "起点和终点"), Tr("Top/Right", "上/右"), Tr("Lower/Left", "下/左")});
    m_symbol->addItems({Tr("None", "无"), Tr("Short Vertical Line", "短竖线"), Tr("Circle", "圆"), Tr("Diamond", "菱形")});
    m_transmit->addItems({Tr("Loop", "回线"), Tr("Dipole", "偶极"), Tr("Line Source", "线源")});

    // The order sets the precedence: the defaults of EMWireInputs, then the database's X and Y
    // columns, then the remembered settings.
    emwire::EMWireInputs in;
    in.xChannel = m_db->GetXIndex();
    in.yChannel = m_db->GetYIndex();
    emwire::ReadEMWireSettings(*m_db->GetXmlDBSetting(), in);
    // Comes after the lists are filled, since SelectPosition checks each position against the
    // list's count.
    Apply(in);
}

// The counterpart of Inputs: a field added to one must be added to the other, or it is lost
// between runs. Numbers are shown as the text they were stored as, without reformatting.
void CDlgEMWire::Apply(const emwire::EMWireInputs& in)
{
    SelectPosition(m_x, in.xChannel);
    SelectPosition(m_y, in.yChannel);
    SelectPosition(m_drawLine, in.drawLine);
    SelectPosition(m_lineIdPos, in.lineIdPos);
    SelectPosition(m_symbol, in.pointSymbol);
    SelectPosition(m_transmit, in.transmitType);
    m_lineWidth->setText(in.lineWidth);
    m_fontSize->setText(in.lineIdFontSize);
    m_offset->setText(in.lineIdOffset);
    m_pointSize->setText(in.pointSize);
    SetLineColor(in.lineColor);
    SetPointColor(in.pointColor);
    m_loops = in.loops;
    m_dipole = in.dipole;
    m_lines = in.lines;
}

// Nothing is checked here: a list without a selection gives -1 and an empty box gives an empty
// text.
emwire::EMWireInputs CDlgEMWire::Inputs() const
{
    emwire::EMWireInputs in;
    in.xChannel = m_x->currentIndex();
    in.yChannel = m_y->currentIndex();
    in.drawLine = m_drawLine->currentIndex();
    in.lineColor = m_lineColor;
    in.lineWidth = m_lineWidth->text();
    in.lineIdPos = m_lineIdPos->currentIndex();
    in.lineIdFontSize = m_fontSize->text();
    in.lineIdOffset = m_offset->text();
    in.pointSymbol = m_symbol->currentIndex();
    in.pointSize = m_pointSize->text();
    in.pointColor = m_pointColor;
    in.transmitType = m_transmit->currentIndex();
    in.loops = m_loops;
    in.dipole = m_dipole;
    in.lines = m_lines;
    return in;
}

// Each child dialog starts from the transmitters held here, and its result is taken back only when
// it is accepted, so Cancel changes nothing. The two QPointers become null when their dialog is
// destroyed, which makes a late callback do nothing.
void CDlgEMWire::OnSetTransmitter()
{
    QPointer<CDlgEMWire> self(this);
    switch (m_transmit->currentIndex()) {
    case 0: {
        auto* dlg = new CDlgEMWire_Loop(this);
        // The child deletes itself on closing, so its result has to be read inside the callback,
        // while guard is still set.
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->SetLoops(m_loops);
        dlg->Initialize();
        QPointer<CDlgEMWire_Loop> guard(dlg);
        zr::ZrOpenDialog::Open(*dlg, [self, guard](int result) {
            if (result == QDialog::Accepted && self && guard)
                self->m_loops = guard->Loops();
        });
        break;
    }
    case 1: {
        auto* dlg = new CDlgEMWire_Dipole(this);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        // The database and the dipole have to be given before Initialize, which fills the name
        // list and the boxes from them.
        dlg->SetDatabase(m_db);
        dlg->SetDipole(m_dipole);
        dlg->Initialize();
        QPointer<CDlgEMWire_Dipole> guard(dlg);
        zr::ZrOpenDialog::Open(*dlg, [self, guard](int result) {
            if (result == QDialog::Accepted && self && guard)
                self->m_dipole = guard->Dipole();
        });
        break;
    }
    case 2: {
        auto* dlg = new CDlgEMWire_Line(this);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->SetLines(m_lines);
        dlg->Initialize();
        QPointer<CDlgEMWire_Line> guard(dlg);
        zr::ZrOpenDialog::Open(*dlg, [self, guard](int result) {
            if (result == QDialog::Accepted && self && guard)
                self->m_lines = guard->Lines();
        });
        break;
    }
    // With nothing selected the index is -1 and no dialog opens.
    default:
        break;
    }
}

// Works in the order check, build, remember, and returns false at the first step that fails, which
// keeps the dialog open with its inputs.
bool CDlgEMWire::OnOK()
{
    // The checks are registered anew on each press of OK, so those of the previous press are
    // cleared first.
    ClearCheckSet();
    AddCheckComboBox(m_x, kTextNotEmpty, true);
    AddCheckComboBox(m_y, kTextNotEmpty, true);
    AddCheckComboBox(m_drawLine, kTextNotEmpty, true);
    AddCheckEditBox(m_lineWidth, kReal, true);
    AddCheckComboBox(m_lineIdPos, kTextNotEmpty, true);
    AddCheckEditBox(m_fontSize, kReal, true);
    AddCheckEditBox(m_offset, kReal, true);
    AddCheckComboBox(m_symbol, kTextNotEmpty, true);
    AddCheckEditBox(m_pointSize, kReal, true);
    AddCheckComboBox(m_transmit, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // Only the page and the database are required. m_doc may be null here, when the page came from
    // SetPage.
    if (!m_page || !m_db) {
        zr::ZrMessageBox::Warning(Tr("There is no map or database to draw on!", "没有可绘制的地图或数据库！"),
                                  QStringLiteral("Tip!"), this);
        return false;
    }
    const emwire::EMWireInputs in = Inputs();
    zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
    zr::mapdlg::LayerBuildRequest request;
    request.name = kLayerName;
    request.typeCode = zr::model::kGroupTypeEMWire;
    request.kindEnglish = QStringLiteral("EM wiring");
    request.kindChinese = QStringLiteral("电磁布线");
    request.reuseRecord = zr::mapdlg::ReuseRecord::Modify;
    ZrDataBase& db = *m_db;
    zr::items::CEMWire* placed = nullptr;
    // Captures by reference, which holds because Build returns its result before in and db go out
    // of scope. The value of BuildEMWire tells the builder whether the layer was made.
    const std::function<bool(zr::items::CEMWire&)> build = [&in, &db](zr::items::CEMWire& layer) {
        FillWireParam(layer, in);
        return layer.BuildEMWire(db);
    };
    // A cancelled build leaves the page as it was and the dialog open.
    if (builder.Build<zr::items::CEMWire>(request, build, &placed) != zr::mapdlg::LayerBuildResult::Built)
        return false;
    // Reached only after a successful build, so a failed or cancelled one leaves both PlacedLayer
    // and the remembered inputs as they were.
    m_placed = placed;
    emwire::WriteEMWireSettings(*m_db->GetXmlDBSetting(), in);
    return true;
}

// Closes the dialog through the base class only when OnOK succeeds.
void CDlgEMWire::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

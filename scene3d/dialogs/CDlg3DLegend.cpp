/*
 * Lets the user create or edit a colour bar for a surface or voxel layer of a 3-D scene.
 * Run3DLegendDialog hands over the scene, the view, the legend to edit and the settings file, then
 * has OnInitDialog fill the controls; that order matters because filling reads all but the view.
 * The two sliders hold the bar's corner as whole steps, which become fractions of the view when
 * stored in a legend, and a click on the view can set them too. OnOK checks the inputs, tries them
 * on a fresh legend, and then either updates the edited legend or adds the new one to the scene.
 */
#include "scene3d/dialogs/CDlg3DLegend.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/view/MapPickSession.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/layers/C3DLegend.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/view/C3DGLWidget.h"
#include "scene3d/view/C3DView.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using zr::mapdlg::Tr;
using zr::scene3d::C3DLayer;
using zr::scene3d::C3DLegend;

namespace {

QLineEdit* Edit(QWidget* owner, const QString& tip)
{
    auto* e = new QLineEdit(owner);
    e->setToolTip(tip);
    return e;
}

QComboBox* List(QWidget* owner, const QString& tip, const QStringList& items)
{
    auto* c = new QComboBox(owner);
    c->setToolTip(tip);
    c->addItems(items);
    return c;
}

// Positions are whole steps from 0 to kSliderRange; Readout, FillLegend and OnPickPoint use the
// same constant, so the scale can be changed in one place, apart from the default position of 500
// and positions already saved in settings.
QSlider* Slider(QWidget* owner, const QString& tip)
{
    auto* s = new QSlider(Qt::Horizontal, owner);
    s->setRange(0, CDlg3DLegend::kSliderRange);
    s->setToolTip(tip);
    s->setMinimumWidth(160);
    return s;
}

// The cast makes the division a floating-point one: with a range of 10000, position 500 reads
// "0.050000", where integer division would give 0 for all but the top position.
QString Readout(int position) { return QString::asprintf("%0.6f", double(position) / CDlg3DLegend::kSliderRange); }

// The filter for the reference list. FillLegend turns a voxel source into a voxel legend and
// anything else into a surface legend, so a type added here needs a look there too.
bool IsLegendSource(int type)
{
    return type == zr::scene3d::layer3d::kSurface || type == zr::scene3d::layer3d::kVoxel;
}

} // namespace

CDlg3DLegend::CDlg3DLegend(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("Color Bar", "色标"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder/3DLegend.htm"));
    m_reference = List(this, Tr("The surface or voxel layer whose colours the bar shows", "色标所表示的曲面或体元图层"), {});
    m_title = Edit(this, Tr("Title above the bar; empty for none", "色标标题；为空则不显示"));
    m_fontSize = Edit(this, Tr("Text height in pixels", "文字高度（像素）"));
    m_height = Edit(this, Tr("Height of one cell in pixels", "单个色块高度（像素）"));
    m_width = Edit(this, Tr("Width of one cell in pixels", "单个色块宽度（像素）"));
    m_x = Slider(this, Tr("Lower-left corner, from the left edge of the view", "左下角距视图左边的位置"));
    m_y = Slider(this, Tr("Lower-left corner, from the bottom edge of the view", "左下角距视图下边的位置"));
    m_xReadout = new QLabel(this);
    m_yReadout = new QLabel(this);
    // The row number of this list, and of the rounding, border and order lists below, is what goes
    // into the legend and the settings file. Reordering the items would change the meaning of
    // values already stored; new ones belong at the end.
    m_style = List(this, Tr("Direction of the bar", "色标方向"), {Tr("Vertical", "垂直"), Tr("Horizontal", "水平")});
    m_decimals = Edit(this, Tr("Decimals of the value labels", "数值标注的小数位数"));
    m_round = List(this, Tr("Rounding of the value labels", "数值标注的取整"),
                   {Tr("No Rounding", "不取整"), Tr("Round to Units Digit", "取整到个位"),
                    Tr("Round to Tens Digit", "取整到十位"), Tr("Round to Hundreds Digit", "取整到百位"),
                    Tr("Round to Thousands Digit", "取整到千位"), Tr("Round to Ten Thousands Digit", "取整到万位")});
    m_annoteSpace = Edit(this, Tr("Boundaries skipped between two labels", "两个标注之间跳过的分界数"));
    m_drawBorder = List(this, Tr("Lines drawn around and inside the bar", "色标的边框和分隔线"),
                        {Tr("Draw All", "全部绘制"), Tr("Draw Border Only", "仅绘制边框"), Tr("Draw None", "不绘制"),
                         Tr("Draw Spacing Lines Only", "仅绘制分隔线")});
    m_start = Edit(this, Tr("Index of the first labelled boundary", "第一个标注的分界序号"));
    m_reverse = List(this, Tr("Order of the colours along the bar", "颜色排列顺序"),
                     {Tr("Positive Sequence", "正序"), Tr("Reverse Sequence", "逆序")});
    auto* location = new QPushButton(Tr("Location", "定位"), this);
    location->setToolTip(Tr("Click the lower-left corner on the 3-D view", "在三维视图上点击左下角位置"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a text field could
    // start a pick on the view.
    location->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(Tr("Reference Layer", "参考图层"), m_reference);
    form->addRow(Tr("Title", "标题"), m_title);
    form->addRow(Tr("Font Size (pixel)", "字体大小（像素）"), m_fontSize);
    form->addRow(Tr("Color Bar Height (pixel)", "色块高度（像素）"), m_height);
    form->addRow(Tr("Color Bar Width (pixel)", "色块宽度（像素）"), m_width);
    const auto sliderRow = [this](QSlider* slider, QLabel* readout) {
        auto* row = new QHBoxLayout;
        row->addWidget(slider, 1);
        row->addWidget(readout);
        // The sample is one character longer than a readout such as "0.050000", so the label keeps
        // its width and the slider does not shift while it is dragged.
        readout->setMinimumWidth(readout->fontMetrics().horizontalAdvance(QStringLiteral("0.0000000")));
        return row;
    };
    form->addRow(Tr("X Lower Left Corner (pixels)", "左下角 X（像素）"), sliderRow(m_x, m_xReadout));
    form->addRow(Tr("Y Lower Left Corner (pixels)", "左下角 Y（像素）"), sliderRow(m_y, m_yReadout));
    form->addRow(Tr("Style", "样式"), m_style);
    form->addRow(Tr("Decimal Places", "小数位数"), m_decimals);
    form->addRow(Tr("Data Rounding", "数据取整"), m_round);
    form->addRow(Tr("Interval Display of Point", "标注间隔"), m_annoteSpace);
    form->addRow(Tr("Interval Line", "间隔线"), m_drawBorder);
    form->addRow(Tr("Starting Point", "起始点"), m_start);
    form->addRow(Tr("Drawing Order", "绘制顺序"), m_reverse);
    form->addRow(zr::scene3d::RightAlignedButtonRow(location));
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Make the colour bar", "生成色标"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    connect(m_x, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
    connect(m_y, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
    connect(location, &QPushButton::clicked, this, [this] { OnLocation(); });
}

void CDlg3DLegend::SetView(zr::scene3d::C3DView* view) { m_view = view; }

// The widget whose pixels a pick is measured in: the GL widget if there is one, else the panel
// shown in its place, else the view itself. Null once the view is gone or when none was set.
QWidget* CDlg3DLegend::PickTarget() const
{
    if (!m_view)
        return nullptr;
    if (QWidget* gl = m_view->GlWidget())
        return gl;
    return m_view->NoGlPanel() ? m_view->NoGlPanel() : static_cast<QWidget*>(m_view.data());
}

// Fills the list and the controls in layers: fixed defaults first, then either the edited legend's
// own values or the remembered inputs, never both. Without a scene it leaves the controls
// untouched.
void CDlg3DLegend::OnInitDialog()
{
    if (!m_scene)
        return;
    // The list must be filled before a row is selected, either by the edited legend's source name
    // or by the remembered row below.
    zr::scene3d::ListReferenceLayers(*m_reference, *m_scene,
                                     [](const C3DLayer& layer) { return IsLegendSource(layer.LayerType); });
    m_title->clear();
    m_fontSize->setText(QStringLiteral("10"));
    m_height->setText(QStringLiteral("10"));
    m_width->setText(QStringLiteral("20"));
    // 500 of 10000 steps puts the corner 0.05 of the way in from the left and bottom edges. A
    // position missing from the settings keeps this value.
    m_x->setValue(500);
    m_y->setValue(500);
    m_style->setCurrentIndex(0);
    m_decimals->setText(QStringLiteral("1"));
    m_round->setCurrentIndex(0);
    m_annoteSpace->setText(QStringLiteral("2"));
    m_drawBorder->setCurrentIndex(1);
    m_start->setText(QStringLiteral("0"));
    m_reverse->setCurrentIndex(0);
    if (m_legend) {
        zr::scene3d::SelectReferenceLayer(*m_reference, m_legend->SourceLayer);
        m_title->setText(m_legend->Title);
        m_fontSize->setText(zr::FormatTrimmed(m_legend->FontSize));
        m_height->setText(zr::FormatTrimmed(m_legend->Height));
        m_width->setText(zr::FormatTrimmed(m_legend->Width));
        m_decimals->setText(QString::number(m_legend->Decimals));
        m_annoteSpace->setText(QString::number(m_legend->AnnoteSpace));
        m_start->setText(QString::number(m_legend->Start));
        // The legend stores a fraction of the view and the slider needs steps: 0.25 becomes 2500.
        // FillLegend does the reverse division.
        m_x->setValue(int(m_legend->XLocation * kSliderRange));
        m_y->setValue(int(m_legend->YLocation * kSliderRange));
        m_style->setCurrentIndex(m_legend->Style);
        m_round->setCurrentIndex(m_legend->Round);
        m_drawBorder->setCurrentIndex(m_legend->DrawBorder);
        m_reverse->setCurrentIndex(m_legend->Reverse);
    } else {
        LoadSettings();
    }
    // QSlider signals only a changed value, so the readouts are written once here whether or not
    // the sliders moved.
    OnSliderMoved();
}

// Reads the keys SaveSettings writes, so a key renamed in one must be renamed in the other. Used
// for a new legend; an edited one shows its own values.
void CDlg3DLegend::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    settings.ApplyIndex(m_reference, QStringLiteral("Grid"));
    settings.ApplyText(m_title, QStringLiteral("Title"));
    settings.ApplyText(m_fontSize, QStringLiteral("FontSize"));
    settings.ApplyText(m_decimals, QStringLiteral("Decimals"));
    settings.ApplyText(m_height, QStringLiteral("Height"));
    settings.ApplyText(m_width, QStringLiteral("Width"));
    // The stored text is the slider step, not the fraction. An empty text is skipped, since
    // converting it would lose the default; QSlider itself holds a number outside its range to the
    // nearest end.
    if (const QString x = settings.Text(QStringLiteral("XLocation")); !x.isEmpty())
        m_x->setValue(zr::Atoi(x));
    if (const QString y = settings.Text(QStringLiteral("YLocation")); !y.isEmpty())
        m_y->setValue(zr::Atoi(y));
    settings.ApplyIndex(m_style, QStringLiteral("Style"));
    settings.ApplyIndex(m_round, QStringLiteral("Round"));
    settings.ApplyText(m_annoteSpace, QStringLiteral("AnnoteSpace"));
    settings.ApplyIndex(m_drawBorder, QStringLiteral("DrawBorder"));
    settings.ApplyText(m_start, QStringLiteral("Start"));
    settings.ApplyIndex(m_reverse, QStringLiteral("Reverse"));
}

// Called from OnOK once the legend is in place, so refused inputs are not remembered. Does nothing
// when there is no open settings file.
void CDlg3DLegend::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    // The row in the list is remembered, not the layer's name, so the layer it selects next time
    // depends on what the scene then lists.
    settings.SetText(QStringLiteral("Grid"), QString::number(m_reference->currentIndex()));
    settings.SetText(QStringLiteral("Title"), m_title->text());
    settings.SetText(QStringLiteral("FontSize"), m_fontSize->text());
    settings.SetText(QStringLiteral("Decimals"), m_decimals->text());
    settings.SetText(QStringLiteral("Height"), m_height->text());
    settings.SetText(QStringLiteral("Width"), m_width->text());
    settings.SetText(QStringLiteral("XLocation"), QString::number(m_x->value()));
    settings.SetText(QStringLiteral("YLocation"), QString::number(m_y->value()));
    settings.SetText(QStringLiteral("Style"), QString::number(m_style->currentIndex()));
    settings.SetText(QStringLiteral("Round"), QString::number(m_round->currentIndex()));
    settings.SetText(QStringLiteral("AnnoteSpace"), m_annoteSpace->text());
    settings.SetText(QStringLiteral("DrawBorder"), QString::number(m_drawBorder->currentIndex()));
    settings.SetText(QStringLiteral("Start"), m_start->text());
    settings.SetText(QStringLiteral("Reverse"), QString::number(m_reverse->currentIndex()));
    settings.Write();
}

void CDlg3DLegend::OnSliderMoved()
{
    m_xReadout->setText(Readout(m_x->value()));
    m_yReadout->setText(Readout(m_y->value()));
}

// Starts a pick on the view and returns without waiting for the click; the point arrives later
// through the callback, which passes it to OnPickPoint.
void CDlg3DLegend::OnLocation()
{
    zr::MapPickRequest request;
    request.kind = zr::MapPickKind::WindowPoint;
    request.instruction = zr::IsEnglish()
                              ? QStringLiteral("Please use the mouse to locate the lower left corner of the text box")
                              : QStringLiteral("请用鼠标确定文本框的左下角");
    request.frame = zr::scene3d::Overlay3DMainFrame(m_view);
    request.window = PickTarget();
    // The callback may outlive the dialog, so it holds a QPointer, which turns null when the
    // dialog is destroyed, rather than a bare this.
    QPointer<CDlg3DLegend> self = this;
    request.windowPoint = [self](QPoint client, QWidget& window) {
        if (self)
            self->OnPickPoint(client, window.size());
    };
    zr::MapPickSession::Instance().Start(*this, std::move(request));
}

// Turns a clicked pixel into slider steps. In a widget 801 pixels wide, column 400 gives 400 *
// 10000 / 800 = 5000, the middle.
void CDlg3DLegend::OnPickPoint(QPoint client, QSize size)
{
    // The pixel rows and columns span the range end to end, so both the
    // outermost pixels reach 0 and 10000.
    const auto position = [](int pixel, int extent) {
        // A widget one pixel wide or high would make the divisor below zero.
        if (extent <= 1)
            return 0;
        // The product is formed in 64 bits so that a large pixel value cannot overflow, and the
        // clamp brings a point outside the widget back to the nearest edge.
        const qint64 p = qint64(pixel) * kSliderRange / (extent - 1);
        return int(std::clamp<qint64>(p, 0, kSliderRange));
    };
    m_x->setValue(position(client.x(), size.width()));
    // Widget rows count down from the top while the legend's Y counts up from the bottom, hence
    // the flip: with 601 rows, row 600 gives 0 and row 0 gives 10000.
    m_y->setValue(position(size.height() - 1 - client.y(), size.height()));
    OnSliderMoved();
}

// Copies the controls and the source's colour classes into a legend, leaving its name alone. It
// does no checking: OnOK validates the texts before calling it and the starting point afterwards.
void CDlg3DLegend::FillLegend(C3DLegend& legend, const C3DLayer& source) const
{
    legend.SourceLayer = source.GetName();
    legend.Title = m_title->text();
    legend.FontSize = zr::Atof(m_fontSize->text());
    legend.Decimals = zr::Atoi(m_decimals->text());
    legend.Height = zr::Atof(m_height->text());
    legend.Width = zr::Atof(m_width->text());
    legend.XLocation = double(m_x->value()) / kSliderRange;
    legend.YLocation = double(m_y->value()) / kSliderRange;
    legend.Style = m_style->currentIndex();
    legend.Round = m_round->currentIndex();
    legend.AnnoteSpace = zr::Atoi(m_annoteSpace->text());
    legend.DrawBorder = m_drawBorder->currentIndex();
    legend.Start = zr::Atoi(m_start->text());
    legend.Reverse = m_reverse->currentIndex();
    // The target may be an existing legend, so its old classes are dropped before the source's are
    // taken; otherwise a source without classes would leave them behind.
    legend.Colors.clear();
    legend.Values.clear();
    // A colour with the boundary of its index, then the last boundary; a
    // layer without classes (a picture-coloured surface) gives none.
    if (const auto* surface = dynamic_cast<const zr::scene3d::C3DSurface*>(&source);
        surface && !surface->TemplateColors.empty() &&
        surface->Boundaries.size() == surface->TemplateColors.size() + 1) {
        legend.Colors.assign(surface->TemplateColors.begin(), surface->TemplateColors.end());
        legend.Values = surface->Boundaries;
    }
    legend.LayerType = source.LayerType == zr::scene3d::layer3d::kVoxel ? zr::scene3d::layer3d::kVoxelLegend
                                                                        : zr::scene3d::layer3d::kSurfaceLegend;
}

// Returns true only after the legend is updated or added and the dialog accepted. Each refusal
// returns before accept(), with the scene unchanged.
bool CDlg3DLegend::OnOK()
{
    if (!m_scene)
        return false;
    // OnOK can run again after a refusal, so the checks are listed afresh on each try. The title
    // has none, since an empty one means no title.
    ClearCheckSet();
    AddCheckComboBox(m_reference, kTextNotEmpty, true, Tr("Reference Layer", "参考图层"));
    AddCheckEditBox(m_fontSize, kPositiveReal, true, Tr("Font Size (pixel)", "字体大小（像素）"));
    AddCheckEditBox(m_decimals, kInteger, true, Tr("Decimal Places", "小数位数"));
    AddCheckEditBox(m_height, kPositiveReal, true, Tr("Color Bar Height (pixel)", "色块高度（像素）"));
    AddCheckEditBox(m_width, kPositiveReal, true, Tr("Color Bar Width (pixel)", "色块宽度（像素）"));
    AddCheckComboBox(m_style, kTextNotEmpty, true, Tr("Style", "样式"));
    AddCheckComboBox(m_round, kTextNotEmpty, true, Tr("Data Rounding", "数据取整"));
    AddCheckEditBox(m_annoteSpace, kInteger, true, Tr("Interval Display of Point", "标注间隔"));
    AddCheckComboBox(m_drawBorder, kTextNotEmpty, true, Tr("Interval Line", "间隔线"));
    AddCheckEditBox(m_start, kInteger, true, Tr("Starting Point", "起始点"));
    AddCheckComboBox(m_reverse, kTextNotEmpty, true, Tr("Drawing Order", "绘制顺序"));
    if (!CheckControlSet())
        return false;
    // The list item's data, not its row, identifies the layer in the scene, because the list
    // leaves out layers that are not legend sources.
    C3DLayer* source = m_scene->GetLayer(m_reference->currentData().toInt());
    if (!source)
        return false;

    // Everything is filled and checked on a new legend first: a refused
    // starting point leaves the scene and an edited legend as they were.
    auto built = std::make_unique<C3DLegend>();
    FillLegend(*built, *source);
    // The size is cast before subtracting, so an empty list gives -1 instead of wrapping round.
    // With 6 boundaries, starts 0 to 5 pass and 6 is refused; with none, every start is refused.
    const int last = int(built->Values.size()) - 1;
    if (built->Start < 0 || built->Start > last) {
        zr::ZrMessageBox::Info(zr::IsEnglish() ? QStringLiteral("Please input a number in the range of 0-%1").arg(last)
                                               : QStringLiteral("请输入 0-%1 范围内的数字").arg(last),
                               CMainFrame::AppTitle(), this);
        return false;
    }
    if (m_legend) {
        // An edited legend keeps its name even when another reference layer is chosen, unlike a
        // new one, which is named after its source.
        const QString name = m_legend->GetName();
        FillLegend(*m_legend, *source);
        m_legend->SetName(name);
        m_legend->Rebuild();
        m_result = m_legend;
    } else {
        const QString name = QStringLiteral("Legend_") + source->GetName();
        // One legend per source name: a second one for the same layer replaces the first, but only
        // if the user agrees. The old layer is removed after that answer, so declining costs
        // nothing.
        C3DLayer* existing = m_scene->FindLayer(name);
        if (existing) {
            if (!zr::scene3d::AskReplace3DLayer(name, this))
                return false;
            m_scene->RemoveLayer(existing);
        }
        built->SetName(name);
        built->Rebuild();
        // The pointer is taken before the move, which leaves built null. The scene owns the legend
        // from then on; m_result merely refers to it.
        m_result = built.get();
        m_scene->AddLayer(std::move(built));
    }
    SaveSettings();
    accept();
    return true;
}

namespace zr::scene3d {

// Runs the dialog to its end and returns true when a legend was added or updated. A null edit
// means a new legend; otherwise that legend is changed in place.
bool Run3DLegendDialog(QWidget* parent, Zr3DBase& scene, C3DView* view, C3DLegend* edit)
{
    CDlg3DLegend dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetView(view);
    dialog.SetLegend(edit);
    // The main frame is looked up from the parent, or from the view when there is no parent.
    // Without a frame or a project folder the settings file stays unset, and the dialog works but
    // remembers nothing.
    if (CMainFrame* frame = Overlay3DMainFrame(parent ? parent : view); frame && !frame->ProjectDir().isEmpty())
        dialog.SetSettingsFile(frame->Get3DSettingsIniPath(), frame->ProjectDir());
    // Must follow the setters above: it lists the scene's layers, and it chooses between the
    // edited legend and the settings file.
    dialog.OnInitDialog();
    // The view going while the dialog is up (or hidden) ends it without a build.
    RejectDialogWhenGone(dialog, {view});
    return ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted && dialog.ResultLegend() != nullptr;
}

} // namespace zr::scene3d

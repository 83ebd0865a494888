/*
 * Lets the user divide each side's fixed total margin between the inner margin, the border and the
 * outer margin. Initialize computes the totals from a copy of the template and fills the controls;
 * from then on each edit of an inner margin or the border runs CheckMargins, which compares the
 * typed values with those totals and rewrites the status line. On accepting, OnNext validates the
 * inputs, writes them into the copy and lets the outer margins take up the difference. The caller
 * sets paper, template and scale before Initialize and fetches the edited template afterwards.
 */
#include "map/dialogs/layout/CDlgBasemapLayout.h"

#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/layout/BaseMapDialogParts.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

using zr::mapdlg::Tr;

namespace {

// Typed border spacing is in millimetres, the template's frame size in
// centimetres.
constexpr double kMmPerCm = 10.0;
constexpr int kStatusPointSize = 10;
// Margins typed to fill their side exactly must not warn because the total
// was summed in binary fractions (0.3 + 1.5 + 0.2).
constexpr double kMarginTolerance = 1e-9;

// A typed number, or 0 when the text is not one.
double NumberOrZero(const QLineEdit* edit)
{
    // CheckMargins runs while the user is still typing, so text that is not yet a number has to
    // yield a value instead of an error; OnNext does the strict check later.
    const QString text = edit->text().trimmed();
    return ProcessTools::IsAllNumber(text) ? zr::Atof(text) : 0.0;
}

} // namespace

CDlgBasemapLayout::CDlgBasemapLayout(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Overall Setting of Basemap", "底图总体设置"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\BaseMapFolder\\BasemapOverallSetting.htm"));

    m_styleList = new QComboBox(this);
    m_styleList->addItems({Tr("Simple Style", "简单样式"), Tr("Standard Style", "标准样式")});
    m_styleList->setToolTip(Tr("Simple: map name and numbers; standard: the full title block",
                               "简单: 图名和图号; 标准: 完整图签"));
    m_scaleEdit = new QLineEdit(this);
    m_scaleEdit->setReadOnly(true);
    auto* top = new QFormLayout;
    top->addRow(Tr("Map Style", "底图样式"), m_styleList);
    top->addRow(Tr("Scale Bar", "比例尺"), m_scaleEdit);

    // These names follow the order of the Side enum, because the same index selects the label, the
    // edit and the entry in m_totals.
    const QString sideNames[kSides] = {Tr("Up", "上"), Tr("Down", "下"), Tr("Left", "左"), Tr("Right", "右")};
    // Takes the edit array by reference, so the one helper fills m_total and m_inner directly; the
    // totals are read-only since they follow from the template.
    auto makeGroup = [&](const QString& title, QLineEdit* (&edits)[kSides], bool readOnly) {
        auto* group = new QGroupBox(title, this);
        auto* grid = new QGridLayout(group);
        for (int s = 0; s < kSides; ++s) {
            edits[s] = new QLineEdit(group);
            edits[s]->setReadOnly(readOnly);
            edits[s]->setMinimumWidth(80);
            auto* label = new QLabel(sideNames[s], group);
            label->setBuddy(edits[s]);
            // Two sides go on each grid row, each as a label and an edit: Right (s = 3) lands on
            // row 1 in columns 2 and 3.
            grid->addWidget(label, s / 2, (s % 2) * 2);
            grid->addWidget(edits[s], s / 2, (s % 2) * 2 + 1);
        }
        return group;
    };
    QGroupBox* totals = makeGroup(Tr("Total Margins (cm)", "总边距 (cm)"), m_total, true);
    QGroupBox* inner = makeGroup(Tr("Inner Margins (cm)", "内边距 (cm)"), m_inner, false);

    m_border = new QLineEdit(this);
    auto* borderRow = new QFormLayout;
    borderRow->addRow(Tr("Border Spacing(mm)", "边框间距(mm)"), m_border);

    m_status = new QLabel(this);
    QFont statusFont = m_status->font();
    statusFont.setPointSize(kStatusPointSize);
    m_status->setFont(statusFont);
    // Reserves room for two lines, the height of the paper-size text, so that switching between it
    // and a one-line warning need not resize the label.
    m_status->setMinimumHeight(2 * m_status->fontMetrics().lineSpacing() + 4);
    m_status->setWordWrap(true);

    m_next = zr::layout::MakeLayoutButton(this, Tr("Next>", "下一步>"),
                                          Tr("Go on to the detail settings", "继续详细设置"), QStyle::SP_ArrowForward);
    m_next->setDefault(true);
    m_next->setAutoDefault(true);
    QPushButton* cancel = zr::layout::MakeLayoutButton(
        this, Tr("Cancel", "取消"), Tr("Close without drawing the base map", "不绘制底图并关闭"),
        QStyle::SP_DialogCancelButton);
    QPushButton* help = zr::layout::MakeLayoutButton(this, Tr("Help", "帮助"),
                                                     Tr("Show the help of this tool", "显示本工具的帮助"),
                                                     QStyle::SP_DialogHelpButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_next);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(totals);
    layout->addWidget(inner);
    layout->addLayout(borderRow);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    for (QLineEdit* edit : m_inner)
        connect(edit, &QLineEdit::textChanged, this, [this] { CheckMargins(); });
    connect(m_border, &QLineEdit::textChanged, this, [this] { CheckMargins(); });
    connect(m_next, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
}

CDlgBasemapLayout::~CDlgBasemapLayout() = default;

// Each total is outer + inner + frame in centimetres, for example 1.0 + 0.5 + 0.2 = 1.7. OnNext
// measures the outer margins against these totals, so this must run after SetTemplate and before
// the user goes on.
void CDlgBasemapLayout::Initialize()
{
    const zr::model::ZrTemplate& t = m_template;
    m_totals[kTop] = t.out_Top + t.in_Top + t.frameSize;
    m_totals[kBottom] = t.out_Bottom + t.in_Bottom + t.frameSize;
    m_totals[kLeft] = t.out_Left + t.in_Left + t.frameSize;
    m_totals[kRight] = t.out_Right + t.in_Right + t.frameSize;
    const double inner[kSides] = {t.in_Top, t.in_Bottom, t.in_Left, t.in_Right};

    m_styleList->setCurrentIndex(0);
    m_scaleEdit->setText(zr::FormatTrimmed(m_scale));
    for (int s = 0; s < kSides; ++s) {
        m_total[s]->setText(zr::FormatTrimmed(m_totals[s]));
        // Signals are blocked while filling; otherwise each setText would run CheckMargins on a
        // mix of new and old values. The single call at the end covers them all.
        const QSignalBlocker block(m_inner[s]);
        m_inner[s]->setText(zr::FormatTrimmed(inner[s]));
    }
    {
        const QSignalBlocker block(m_border);
        m_border->setText(zr::FormatTrimmed(t.frameSize * kMmPerCm));
    }
    CheckMargins();
}

// The border counts on every side, the outer margin on none, since that one gives way. With a
// total of 1.7 and a border of 2 mm (0.2 cm), an inner margin of 1.5 just fits and 1.6 puts the
// side on the warning list.
void CDlgBasemapLayout::CheckMargins()
{
    const double border = NumberOrZero(m_border) / kMmPerCm;
    static const char* const kSideWarnings[kSides] = {"Top Margin,", "Bottom Margin,", "Left Margin,",
                                                      "Right Margin,"};
    static const char* const kSideWarningsZh[kSides] = {"上边距,", "下边距,", "左边距,", "右边距,"};
    QString list;
    for (int s = 0; s < kSides; ++s) {
        if (border + NumberOrZero(m_inner[s]) > m_totals[s] + kMarginTolerance)
            list += Tr(kSideWarnings[s], kSideWarningsZh[s]);
    }
    // The flag is informational: OnNext does not test it, so the user can go on with sides that
    // exceed their total.
    m_exceeded = !list.isEmpty();
    if (m_exceeded) {
        m_status->setText(list + Tr("Exceeded paper extent", "超出纸张范围"));
    } else {
        // Paper sizes are kept in centimetres; the line reads millimetres.
        double width = m_paper.Width * kMmPerCm;
        double height = m_paper.Height * kMmPerCm;
        // A rotated page shows its sides exchanged: 21.0 by 29.7 cm reads as width 297.0 and
        // height 210.0 mm.
        if (m_template.Rotation != 0)
            std::swap(width, height);
        m_status->setText(zr::IsEnglish()
                              ? QString::asprintf("\t      Paper width(mm):%0.1f\n\t      Paper height(mm):%0.1f",
                                                  width, height)
                              : QString::asprintf("\t      纸张宽度(mm):%0.1f\n\t      纸张高度(mm):%0.1f", width,
                                                  height));
    }
    QPalette palette = m_status->palette();
    // The normal colour comes from the dialog's palette, because the label's own still holds red
    // after a warning. The this-> is needed as the local variable hides the method.
    palette.setColor(QPalette::WindowText, m_exceeded ? QColor(255, 0, 0) : this->palette().color(QPalette::WindowText));
    m_status->setPalette(palette);
}

QString CDlgBasemapLayout::StatusText() const
{
    return m_status->text();
}

// Nothing is written to m_template or m_style until the whole check set has passed, so a refused
// input leaves both as they were.
bool CDlgBasemapLayout::OnNext()
{
    ClearCheckSet();
    AddCheckComboBox(m_styleList, kTextNotEmpty, true, Tr("Map Style", "底图样式"));
    for (QLineEdit* edit : m_inner)
        AddCheckEditBox(edit, kReal, true);
    AddCheckEditBox(m_border, kReal, true);
    if (!CheckControlSet())
        return false;

    m_style = m_styleList->currentIndex() == 0 ? 0 : 1;
    zr::model::ZrTemplate& t = m_template;
    t.in_Top = zr::Atof(m_inner[kTop]->text());
    t.in_Bottom = zr::Atof(m_inner[kBottom]->text());
    t.in_Left = zr::Atof(m_inner[kLeft]->text());
    t.in_Right = zr::Atof(m_inner[kRight]->text());
    // The border must be back in centimetres before the outer margins are worked out from it. With
    // a total of 1.7, an inner margin of 0.8 and a border of 2 mm, the outer margin becomes 1.7 -
    // 0.8 - 0.2 = 0.7.
    t.frameSize = zr::Atof(m_border->text()) / kMmPerCm;
    // Each side's total stays what the template gave; sides that no longer
    // fit (shown in red) get a negative outer margin.
    t.out_Top = m_totals[kTop] - t.in_Top - t.frameSize;
    t.out_Bottom = m_totals[kBottom] - t.in_Bottom - t.frameSize;
    t.out_Left = m_totals[kLeft] - t.in_Left - t.frameSize;
    t.out_Right = m_totals[kRight] - t.in_Right - t.frameSize;
    return true;
}

// Both "Next>" and the dialog's own accept come through here, so the dialog cannot be accepted
// with inputs that OnNext refused.
void CDlgBasemapLayout::accept()
{
    if (OnNext())
        CZoralDialogEx::accept();
}

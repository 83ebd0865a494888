/*
 * Lays out one form for the lag, heading, towfish, two-sensor and gradient corrections, and turns
 * its entries back into a SensorParams. The constructor creates the widgets for all these tools at
 * once, fills them from the proposed values, then hides the rows the chosen tool does not use. Row
 * visibility then drives the checks: OnOK looks only at shown rows, while Params reads hidden
 * widgets too. Pressing OK goes through accept to OnOK, which either reports the first bad entry
 * and stays open or closes the dialog. Params does not validate, so its result is dependable only
 * after OnOK has returned true.
 */
#include "processing/dialogs/sensor/CDlgSensorCorrection.h"

#include "processing/dialogs/ProcessingColumns.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// Numbered consecutively from 1101 (kScIdInput) to 1120 (kScIdBrowse), so a new entry placed in
// the middle shifts the value of each one after it; append at the end to keep the existing ids.
// The along and across ids alternate by sensor: 1109 and 1110 for sensor 1, 1111 and 1112 for
// sensor 2.
enum : int {
    kScIdInput = 1101,
    kScIdInput2,
    kScIdLag,
    kScIdTime,
    kScIdDate,
    kScIdFile,
    kScIdMerge,
    kScIdLayback,
    kScIdAlong1,
    kScIdAcross1,
    kScIdAlong2,
    kScIdAcross2,
    kScIdSmooth,
    kScIdSeparation,
    kScIdOutput1,
    kScIdOutput2,
    kScIdOutput3,
    kScIdOutput4,
    kScIdScope,
    kScIdBrowse,
};

constexpr int kScComboChars = 20;
// Qt's filter syntax, with ";;" between the choices. The text is converted with fromLatin1, so it
// has to stay within Latin-1.
constexpr char kScFileFilter[] = "Heading corrections (*.txt);;All files (*)";

// Shared by build and onUnitChanged so that the label agrees with the unit of the lag both at the
// start and after a change.
QString ScTimeLabel(bool fiducials)
{
    return fiducials ? Lang("Fiducial column", "记录号列") : Lang("Time column", "时间列");
}

// The finite test refuses an infinity or NaN that the parser might let through. Use `value` only
// when this returns true.
bool ScNumber(const QLineEdit* edit, double& value)
{
    return zr::ParseDouble(edit->text(), value) && std::isfinite(value);
}

} // namespace

CDlgSensorCorrection::CDlgSensorCorrection(ZrDataBase* db, SensorTool tool, const SensorParams& proposed,
                                           QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_tool(tool)
{
    build(proposed);
}

// Order matters here: the widgets are made and filled first, then rows are hidden for the tool,
// and the change handlers are connected last. Widgets are created even for rows that stay hidden,
// because Params reads them without testing for null.
void CDlgSensorCorrection::build(const SensorParams& p)
{
    // Makes onUnitChanged and onInputChanged return at once, so that filling the boxes cannot
    // clear the proposed time column or rename the proposed outputs.
    m_filling = true;
    setWindowTitle(SensorToolTitle(m_tool));
    const bool lag = m_tool == SensorTool::Lag;
    const bool file = m_tool == SensorTool::HeadingFile;
    const bool apply = m_tool == SensorTool::HeadingApply;
    const bool towfish = m_tool == SensorTool::Towfish;
    const bool two = m_tool == SensorTool::TwoSensors;
    const bool gradient = m_tool == SensorTool::Gradient;

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Rows appear in the order of the calls, since each call takes the next grid row. `field` is
    // the widget the rest of the class uses to refer to the row, and `rowWidget` is what sits in
    // the grid; they differ when a row holds several widgets, as the lag edit with its unit box
    // does. Tagging the field with both the row widget and the label is what lets showRow(m_lag)
    // act on the whole row.
    const auto addRow = [&](const QString& label, QWidget* field, QWidget* rowWidget, int id, const QString& tip) {
        QLabel* l = zrtool::AddFormRow(grid, row++, label, rowWidget, id, tip, this);
        zrtool::TagFormRow(field, rowWidget, l);
        if (field != rowWidget)
            field->setToolTip(tip);
        return l;
    };
    const auto numberEdit = [this](double value) { return new QLineEdit(zr::FormatTrimmed(value), this); };
    const QStringList columns = NumericColumnNames(m_db);

    m_input = new QComboBox(this);
    m_input->setMinimumContentsLength(kScComboChars);
    m_input->addItems(columns);
    // Adding items to an empty combo box selects the first one. When the proposed column is not in
    // the list, findText gives -1 and this clears that selection, so OnOK asks for a column and
    // the first one is not used unnoticed.
    m_input->setCurrentIndex(m_input->findText(p.input));
    addRow(gradient ? Lang("First sensor", "第一探头") : Lang("Field column", "磁场列"), m_input, m_input, kScIdInput,
           gradient ? Lang("The column of the first sensor; the gradient is first minus second over the separation",
                           "第一探头的列；梯度为第一探头减第二探头再除以间距")
           : file   ? Lang("The field read on the cloverleaf; each line is one pass", "四叶形测量的磁场；每条测线为一次通过")
                    : Lang("The column corrected", "要改正的列"));
    m_input2 = new QComboBox(this);
    m_input2->setMinimumContentsLength(kScComboChars);
    m_input2->addItems(columns);
    m_input2->setCurrentIndex(m_input2->findText(p.input2));
    addRow(Lang("Second sensor", "第二探头"), m_input2, m_input2, kScIdInput2,
           Lang("The column of the second sensor", "第二探头的列"));

    // Lag and its clock.
    auto* lagRow = new QWidget(this);
    auto* lagBox = new QHBoxLayout(lagRow);
    lagBox->setContentsMargins(0, 0, 0, 0);
    m_lag = new QLineEdit(zr::FormatTrimmed(p.lag), lagRow);
    m_lagUnit = new QComboBox(lagRow);
    m_lagUnit->addItem(Lang("seconds", "秒"));
    m_lagUnit->addItem(Lang("fiducials", "记录号"));
    m_lagUnit->setCurrentIndex(p.lagInFiducials ? 1 : 0);
    m_lagUnit->setToolTip(Lang("Count the lag in seconds of the time column or in fiducials",
                               "滞后以时间列的秒数或记录号计"));
    lagBox->addWidget(m_lag, 1);
    lagBox->addWidget(m_lagUnit);
    addRow(Lang("Lag", "滞后"), m_lag, lagRow, kScIdLag,
           Lang("How late the sensor reads behind its position; each reading takes the value read this much later "
                "(linearly interpolated)",
                "探头读数滞后于位置的量；每个读数取此量之后的读数（线性插值）"));
    m_time = new QComboBox(this);
    m_time->setMinimumContentsLength(kScComboChars);
    m_timeLabel = addRow(ScTimeLabel(p.lagInFiducials), m_time, m_time, kScIdTime,
                         Lang("The time of day (hours), or the fiducial (the sample number without one)",
                              "一天中的时间（小时），或记录号（无记录号列时用点号）"));
    m_date = new QComboBox(this);
    m_date->setMinimumContentsLength(kScComboChars);
    m_date->addItem(Lang("(none)", "（无）"));
    m_date->addItems(columns);
    // Row 0 is "(none)", so a proposed date column that is no longer in the list (findText gives
    // -1) falls back to no date.
    m_date->setCurrentIndex(p.dateColumn.isEmpty() ? 0 : qMax(0, m_date->findText(p.dateColumn)));
    addRow(Lang("Date column", "日期列"), m_date, m_date, kScIdDate,
           Lang("The date of each reading, so a line running past midnight keeps its order",
                "每个读数的日期，使跨越午夜的测线保持顺序"));
    // Has to follow the creation of m_time; the proposed unit decides whether the list begins with
    // the sample number row.
    fillTimeCombo(p.lagInFiducials, p.timeColumn);

    // The heading correction file.
    auto* fileRow = new QWidget(this);
    auto* fileBox = new QHBoxLayout(fileRow);
    fileBox->setContentsMargins(0, 0, 0, 0);
    m_file = new QLineEdit(p.file, fileRow);
    m_file->setMinimumWidth(260);
    auto* browseButton = new QPushButton(Lang("Browse", "浏览"), fileRow);
    browseButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browseButton->setToolTip(file ? Lang("Choose where the heading corrections are written", "选择航向改正的保存位置")
                                  : Lang("Choose the heading correction file", "选择航向改正文件"));
    SetControlId(browseButton, kScIdBrowse);
    fileBox->addWidget(m_file, 1);
    fileBox->addWidget(browseButton);
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    addRow(Lang("Heading correction file", "航向改正文件"), m_file, fileRow, kScIdFile,
           Lang("A text table of headings (degrees from north) and the corrections subtracted at them",
                "航向（自北起的度数）及在该航向减去的改正值的文本表"));
    m_merge = numberEdit(p.mergeDegrees);
    addRow(Lang("Heading tolerance (\u00b0)", "航向容差（\u00b0）"), m_merge, m_merge, kScIdMerge,
           Lang("Passes whose headings differ by no more than this count as one heading", "航向相差不超过此值的通过视为同一航向"));

    // Positions.
    m_layback = numberEdit(p.layback);
    addRow(Lang("Layback (m)", "拖曳距离（米）"), m_layback, m_layback, kScIdLayback,
           Lang("How far behind the position the towed sensor follows along the track", "拖曳探头沿航迹落后于定位点的距离"));
    const QString alongTip = Lang("Metres ahead of the position along the track (negative: behind)",
                                  "沿航迹位于定位点前方的米数（负值：后方）");
    const QString acrossTip = Lang("Metres to the right of the track (negative: to the left)",
                                   "位于航迹右侧的米数（负值：左侧）");
    for (int s = 0; s < 2; ++s) {
        m_along[s] = numberEdit(p.along[s]);
        m_across[s] = numberEdit(p.across[s]);
        addRow(s == 0 ? Lang("Sensor 1 along (m)", "探头1纵向（米）") : Lang("Sensor 2 along (m)", "探头2纵向（米）"),
               m_along[s], m_along[s], s == 0 ? kScIdAlong1 : kScIdAlong2, alongTip);
        addRow(s == 0 ? Lang("Sensor 1 across (m)", "探头1横向（米）") : Lang("Sensor 2 across (m)", "探头2横向（米）"),
               m_across[s], m_across[s], s == 0 ? kScIdAcross1 : kScIdAcross2, acrossTip);
    }
    m_smooth = new QSpinBox(this);
    m_smooth->setRange(1, 1001);
    // Steps of 2 from the minimum of 1 give odd windows (1, 3, 5 and so on), though an even number
    // can still be typed. The spin box clamps a proposed value outside 1 to 1001.
    m_smooth->setSingleStep(2);
    m_smooth->setValue(p.smoothWindow);
    addRow(Lang("Track smoothing (samples)", "航迹平滑（点数）"), m_smooth, m_smooth, kScIdSmooth,
           Lang("Positions averaged at a time before the track's direction is taken (1: none)",
                "计算航迹方向前每次平均的定位点数（1：不平滑）"));
    m_separation = numberEdit(p.separation);
    addRow(Lang("Separation (m)", "探头间距（米）"), m_separation, m_separation, kScIdSeparation,
           Lang("Distance from the second sensor to the first", "第二探头到第一探头的距离"));

    // Outputs and lines.
    const QString outputTip = Lang("Column receiving the result; an existing column is overwritten",
                                   "存放结果的列；已有的列将被覆盖");
    const int outputIds[4] = {kScIdOutput1, kScIdOutput2, kScIdOutput3, kScIdOutput4};
    for (int k = 0; k < 4; ++k) {
        m_output[k] = new QLineEdit(p.output[k], this);
        QString label = Lang("Output column", "输出列");
        if (towfish)
            label = k == 0 ? Lang("Towfish X output", "拖鱼X输出列") : Lang("Towfish Y output", "拖鱼Y输出列");
        else if (two)
            label = Lang("Sensor %1 %2 output", "探头%1 %2输出列").arg(k / 2 + 1).arg(k % 2 == 0 ? QStringLiteral("X") : QStringLiteral("Y"));
        addRow(label, m_output[k], m_output[k], outputIds[k], outputTip);
        // A name stays automatic when none was proposed or when the proposal equals the name
        // generated from the same parameters. A different name counts as the user's own, and
        // onInputChanged leaves it alone.
        m_autoOutput[k] = p.output[k].isEmpty() || (m_db && p.output[k] == SensorOutputName(*m_db, m_tool, p, k));
        // textEdited fires for typing but not for setText, so the renaming in onInputChanged does
        // not end the automatic naming. With textChanged the first automatic rename would switch
        // it off.
        connect(m_output[k], &QLineEdit::textEdited, this, [this, k] { m_autoOutput[k] = false; });
    }
    m_scope = new QComboBox(this);
    zrtool::FillScopeCombo(m_scope, false, p.scope);
    addRow(Lang("Lines", "测线"), m_scope, m_scope, kScIdScope,
           file ? Lang("The lines of the cloverleaf, one pass each", "四叶形测量的测线，每条为一次通过")
                : Lang("The lines corrected", "要改正的测线"));

    // From here the tool decides which rows remain. HasRow reports this choice, and OnOK skips the
    // rows hidden here.
    showRow(m_input, lag || file || apply || gradient);
    showRow(m_input2, gradient);
    showRow(m_lag, lag);
    showRow(m_time, lag);
    // The date only serves a lag counted in seconds; onUnitChanged applies the same rule when the
    // unit changes.
    showRow(m_date, lag && !p.lagInFiducials);
    showRow(m_file, file || apply);
    showRow(m_merge, file);
    showRow(m_layback, towfish);
    for (int s = 0; s < 2; ++s) {
        showRow(m_along[s], two);
        showRow(m_across[s], two);
    }
    showRow(m_smooth, towfish || two);
    showRow(m_separation, gradient);
    const int outputs = SensorOutputCount(m_tool);
    for (int k = 0; k < 4; ++k)
        showRow(m_output[k], k < outputs);

    auto* buttons = zrtool::MakeToolButtons(
        this,
        file ? Lang("Work out the heading corrections and write the file", "计算航向改正并写入文件")
             : Lang("Correct the lines and write the output columns", "改正测线并写入输出列"),
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);

    // Connected only once the proposal is in place, so these handlers answer later changes.
    connect(m_input, &QComboBox::currentIndexChanged, this, [this] { onInputChanged(); });
    connect(m_lagUnit, &QComboBox::currentIndexChanged, this, [this] { onUnitChanged(); });
    m_filling = false;
    // Sized after the unused rows are hidden, so the dialog fits the rows of this tool; the width
    // is then kept at 460 or more.
    adjustSize();
    setMinimumWidth(qMax(width(), 460));
}

// In fiducial mode an extra "(sample number)" row comes first, which moves the real columns down
// by one; Params relies on it being row 0. An empty or unknown `select` picks that row in fiducial
// mode, but in seconds mode leaves nothing selected, so OnOK insists on a time column.
void CDlgSensorCorrection::fillTimeCombo(bool fiducials, const QString& select)
{
    m_time->clear();
    if (fiducials)
        m_time->addItem(Lang("(sample number)", "（点号）"));
    m_time->addItems(NumericColumnNames(m_db));
    const int at = select.isEmpty() ? -1 : m_time->findText(select);
    m_time->setCurrentIndex(at >= 0 ? at : (fiducials ? 0 : -1));
}

void CDlgSensorCorrection::showRow(QWidget* field, bool shown) { zrtool::ShowFormRow(field, shown); }

bool CDlgSensorCorrection::HasRow(const QWidget* field) const { return zrtool::FormRowShown(field); }

QLabel* CDlgSensorCorrection::RowLabel(const QWidget* field) const { return zrtool::FormRowLabel(field); }

void CDlgSensorCorrection::onUnitChanged()
{
    if (m_filling)
        return;
    const bool fiducials = m_lagUnit->currentIndex() == 1;
    // The old choice is dropped on purpose of the empty name: a column of times does not serve as
    // fiducials, nor the reverse. Switching to fiducials therefore starts at the sample number,
    // and switching to seconds starts with no column chosen.
    fillTimeCombo(fiducials, QString());
    if (m_timeLabel)
        m_timeLabel->setText(ScTimeLabel(fiducials));
    // The date box keeps its selection while hidden, so it returns on switching back to seconds;
    // Params ignores it in the meantime.
    showRow(m_date, !fiducials);
}

// Renames the outputs that are still automatic after the input column changes. The combo box
// already holds the new column when its signal arrives, so Params supplies the new input to
// SensorOutputName.
void CDlgSensorCorrection::onInputChanged()
{
    if (m_filling || !m_db)
        return;
    const SensorParams p = Params();
    for (int k = 0; k < SensorOutputCount(m_tool); ++k)
        if (m_autoOutput[k])
            m_output[k]->setText(SensorOutputName(*m_db, m_tool, p, k));
}

// The heading file tool writes its file and so gets a save picker, while the other tool with this
// row reads one and gets an open picker. An empty path leaves the current entry as it was.
void CDlgSensorCorrection::browse()
{
    const QString caption = Lang("Heading correction file", "航向改正文件");
    const QString path = m_tool == SensorTool::HeadingFile
                             ? zr::ZrFilePicker::GetSaveFileName(caption, m_file->text(), QString::fromLatin1(kScFileFilter), this)
                             : zr::ZrFilePicker::GetOpenFileName(caption, m_file->text(), QString::fromLatin1(kScFileFilter), this);
    if (!path.isEmpty())
        m_file->setText(path);
}

// Usable at any moment, including while entries are incomplete: onInputChanged calls it halfway
// through editing. Results of the number parsing are not checked here; OnOK does that for the rows
// shown.
SensorParams CDlgSensorCorrection::Params() const
{
    SensorParams p;
    p.input = m_input->currentText();
    p.input2 = m_tool == SensorTool::Gradient ? m_input2->currentText() : QString();
    // Names beyond the tool's output count are returned empty, whatever their hidden edits
    // contain.
    for (int k = 0; k < 4; ++k)
        p.output[k] = k < SensorOutputCount(m_tool) ? m_output[k]->text().trimmed() : QString();
    p.scope = m_scope->currentIndex();
    ScNumber(m_lag, p.lag);
    p.lagInFiducials = m_lagUnit->currentIndex() == 1;
    // Row 0 means the sample number only in fiducial mode and is passed on as an empty name. In
    // seconds mode row 0 is an ordinary column and is returned by name.
    p.timeColumn = p.lagInFiducials && m_time->currentIndex() == 0 ? QString() : m_time->currentText();
    p.dateColumn = p.lagInFiducials || m_date->currentIndex() <= 0 ? QString() : m_date->currentText();
    p.file = m_file->text().trimmed();
    ScNumber(m_merge, p.mergeDegrees);
    ScNumber(m_layback, p.layback);
    for (int s = 0; s < 2; ++s) {
        ScNumber(m_along[s], p.along[s]);
        ScNumber(m_across[s], p.across[s]);
    }
    p.smoothWindow = m_smooth->value();
    ScNumber(m_separation, p.separation);
    return p;
}

// Replaces QDialog's own accept, so a button or key that accepts the dialog has to pass the checks
// first. The result can be dropped because a refusal has already been told and the dialog is still
// open.
void CDlgSensorCorrection::accept()
{
    OnOK();
}

bool CDlgSensorCorrection::OnOK()
{
    // Returns false in each case, so a check can report, move the focus to the faulty field and
    // leave OnOK in one statement.
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        if (field)
            field->setFocus();
        return false;
    };
    // A hidden row passes without being parsed, and `value` then keeps what an earlier row left in
    // it. Range tests on `value` must therefore ask HasRow again.
    const auto number = [&](QLineEdit* edit, const QString& what, double& value) {
        if (!HasRow(edit) || ScNumber(edit, value))
            return true;
        refuse(Lang("%1 must be a number.", "%1必须是数字。").arg(what), edit);
        return false;
    };
    double value = 0;
    if (HasRow(m_input) && m_input->currentIndex() < 0)
        return refuse(m_tool == SensorTool::Gradient ? Lang("Please choose the first sensor's column.", "请选择第一探头的列。")
                                                     : Lang("Please choose the field column.", "请选择磁场列。"),
                      m_input);
    if (HasRow(m_input2) && m_input2->currentIndex() < 0)
        return refuse(Lang("Please choose the second sensor's column.", "请选择第二探头的列。"), m_input2);
    // Comparing indexes is enough because both boxes were filled from the same column list in the
    // same order.
    if (HasRow(m_input2) && m_input2->currentIndex() == m_input->currentIndex())
        return refuse(Lang("The two sensors must be different columns.", "两个探头必须是不同的列。"), m_input2);
    if (!number(m_lag, Lang("The lag", "滞后"), value))
        return false;
    if (HasRow(m_time) && m_time->currentIndex() < 0)
        return refuse(Lang("Please choose the time column.", "请选择时间列。"), m_time);
    if (HasRow(m_file) && m_file->text().trimmed().isEmpty())
        return refuse(Lang("Please enter the heading correction file.", "请输入航向改正文件。"), m_file);
    if (!number(m_merge, Lang("The heading tolerance", "航向容差"), value))
        return false;
    // Both ends are allowed: 0 and 90 pass, 90.5 is refused.
    if (HasRow(m_merge) && (value < 0 || value > 90))
        return refuse(Lang("The heading tolerance must be from 0 to 90 degrees.", "航向容差必须在0到90度之间。"), m_merge);
    if (!number(m_layback, Lang("The layback", "拖曳距离"), value))
        return false;
    for (int s = 0; s < 2; ++s)
        if (!number(m_along[s], Lang("The offset along the track", "纵向偏移"), value) ||
            !number(m_across[s], Lang("The offset across the track", "横向偏移"), value))
            return false;
    if (!number(m_separation, Lang("The separation", "探头间距"), value))
        return false;
    // The gradient is divided by the separation, hence no 0. The HasRow test is needed here: with
    // two sensors and a last across offset of 0, the separation row is hidden and `value` is still
    // that 0, so without the test a valid entry would be refused.
    if (HasRow(m_separation) && value == 0)
        return refuse(Lang("The separation of the sensors must not be 0.", "探头间距不能为0。"), m_separation);
    const int outputs = SensorOutputCount(m_tool);
    for (int k = 0; k < outputs; ++k) {
        const QString name = m_output[k]->text().trimmed();
        if (name.isEmpty())
            return refuse(Lang("Please enter the name of the output column.", "请输入输出列的名称。"), m_output[k]);
        // Comparing each name with those before it covers every pair. Case is ignored, so "Mag_X"
        // and "mag_x" count as the same column.
        for (int j = 0; j < k; ++j)
            if (name.compare(m_output[j]->text().trimmed(), Qt::CaseInsensitive) == 0)
                return refuse(Lang("The output columns must have different names.", "输出列的名称不能相同。"),
                              m_output[k]);
    }
    // Calls done directly because accept is overridden to call OnOK; calling accept here would
    // recurse without end.
    done(QDialog::Accepted);
    return true;
}

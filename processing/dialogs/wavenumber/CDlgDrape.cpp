/*
 * Prepares the reduction of a field measured on an uneven track to a level line, and lets the user
 * set its parameters. ProposedDrapeParams builds a starting set from remembered settings and the
 * database, CDlgDrape edits such a set, and Params reads it back from the widgets. MakeDrapeJob
 * turns it into a kernel that computes distances along one line and calls DrapeToLevel. Each call
 * of the kernel adds to one shared statistics object, which a mutex protects.
 */
#include "processing/dialogs/wavenumber/CDlgDrape.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/NullValue.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrText.h"
#include "processing/dialogs/ProcessingColumns.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

const QString kDrdFamily = QStringLiteral("Processing");
// Bounds both the remembered value and the spin box, so a proposed gap always fits the control.
constexpr int kDrdMaxGap = 1000;

// The database's Z column, else the first numeric column named for a height.
QString DrdHeightColumn(ZrDataBase& db)
{
    if (IsNumericColumn(db, db.GetZIndex()))
        return db.GetChannelName(db.GetZIndex());
    static const char* const kNames[] = {"Height", "Elev", "Alt", "GPSHeight", "Radar", "Baro", "Z", "H"};
    // The names form the outer loop, so their order decides and not that of the columns: with Alt
    // before Height in the database, Height is still taken. The match is on the start of the name,
    // which is why the single letters, which fit many names, come last.
    for (const char* name : kNames)
        for (int c = 0; c < db.GetChannelCount(); ++c) {
            ChannelHead head;
            if (IsNumericColumn(db, c, &head) && head.arrayLabel.isEmpty() &&
                head.name.startsWith(QString::fromUtf8(name), Qt::CaseInsensitive))
                return head.name;
        }
    return QString();
}

// The mean of a column over the first line (0 when it has no reading),
// rounded to the metre: the level the dialog proposes.
double DrdMeanOfFirstLine(ZrDataBase& db, const QString& name)
{
    const int column = db.GetChannelIndex(name);
    ZrLine* line = db.GetLineCount() > 0 ? db.GetLine(0) : nullptr;
    ZrChannel* channel = line && column >= 0 ? line->GetChannel(column) : nullptr;
    if (!channel)
        return 0;
    double sum = 0;
    std::size_t n = 0;
    // Nulls and non-finite values are left out of both the sum and the count: 120.2, null and
    // 121.4 give 241.6 / 2 = 120.8, proposed as 121.
    for (double v : channel->GetChannelValues())
        if (!IsNullValue(v) && std::isfinite(v)) {
            sum += v;
            ++n;
        }
    return n > 0 ? std::round(sum / double(n)) : 0.0;
}

// On false the value is untouched, so a caller can pass a field that holds its default, or use the
// result to choose a fallback.
bool DrdReadNumber(const zrtool::ZrToolSettings& s, const char* key, double& value)
{
    double v = 0;
    if (!ParseDouble(s.Read(QString::fromUtf8(key)), v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

QString DrapeOutputName(const DrapeParams& p)
{
    return p.input.trimmed().isEmpty() ? QString() : p.input.trimmed() + QStringLiteral("_Lev");
}

// Each remembered number is tested for its range before it replaces the default. The height is
// chosen before the input, and the output name comes last because it is derived from the input.
DrapeParams ProposedDrapeParams(ZrDataBase& db, const ProcessingFunction& function)
{
    DrapeParams p;
    p.scope = zrtool::kAllLines;
    const zrtool::ZrToolSettings s(&db, kDrdFamily, QString::fromUtf8(function.name));
    int scope = 0;
    if (ParseInt(s.Read(QStringLiteral("Scope")), scope) && scope >= zrtool::kCurrentLine && scope <= zrtool::kAllLines)
        p.scope = scope;
    double v = 0;
    // Zero is allowed here, unlike in the dialog's text field: it is the stored form of an empty
    // field, which asks for twice the mean spacing.
    if (DrdReadNumber(s, "SourceDepth", v) && v >= 0)
        p.sourceDepth = v;
    if (DrdReadNumber(s, "Damping", v) && v >= 0)
        p.damping = v;
    int gap = 0;
    if (ParseInt(s.Read(QStringLiteral("Gap")), gap) && gap >= 0 && gap <= kDrdMaxGap)
        p.gap = gap;

    const QString input = s.Read(QStringLiteral("Input")).trimmed();
    const QString height = s.Read(QStringLiteral("Height")).trimmed();
    const bool rememberedInput = !input.isEmpty() && IsNumericColumn(db, db.GetChannelIndex(input));
    p.height = !height.isEmpty() && IsNumericColumn(db, db.GetChannelIndex(height)) ? height : DrdHeightColumn(db);
    // The height column's name is passed along to the search for a data column, so p.height has to
    // be settled by now.
    p.input = rememberedInput ? input : FirstDataColumn(db, p.height);
    // A remembered level wins, and the first line is read just when there is none.
    if (!DrdReadNumber(s, "Level", p.level))
        p.level = p.height.isEmpty() ? 0.0 : DrdMeanOfFirstLine(db, p.height);
    p.output = DrapeOutputName(p);
    // A remembered output name goes with the remembered input; after a change of input it would
    // label the new result with the old column's name. The drape has one output, so the second
    // name is discarded.
    if (rememberedInput) {
        QString unused;
        ApplyRememberedOutputs(s, p.output, unused);
    }
    return p;
}

// The keys must stay the same as those ProposedDrapeParams reads. Storing the level also means
// that later proposals no longer take it from the first line's mean height.
void RememberDrapeParams(ZrDataBase& db, const ProcessingFunction& function, const DrapeParams& p)
{
    zrtool::ZrToolSettings s(&db, kDrdFamily, QString::fromUtf8(function.name));
    s.Write(QStringLiteral("Input"), p.input);
    s.Write(QStringLiteral("Height"), p.height);
    s.Write(QStringLiteral("Level"), FormatShortest(p.level));
    s.Write(QStringLiteral("SourceDepth"), FormatShortest(p.sourceDepth));
    s.Write(QStringLiteral("Damping"), FormatShortest(p.damping));
    s.WriteIndex(QStringLiteral("Gap"), p.gap);
    s.Write(QStringLiteral("Output"), p.output);
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.Save();
}

// Without X and Y the job comes back with no kernel, which is how a caller can tell that it cannot
// run. The statistics are added to and not reset, so the caller supplies them zeroed; stats and
// error may both be null.
LineJob MakeDrapeJob(ZrDataBase& db, const DrapeParams& p, std::vector<int> lines, const QString& caption,
                     std::shared_ptr<DrapeStatistics> stats, QString* error)
{
    LineJob job;
    job.caption = caption;
    job.lines = std::move(lines);
    const int x = db.GetXIndex(), y = db.GetYIndex();
    if (x < 0 || y < 0) {
        if (error)
            *error = Lang("Drape correction needs the database's X and Y columns: the sources lie along the line.",
                          "起伏校正需要数据库的X、Y列：等效源沿测线分布。");
        return job;
    }
    // The kernel uses these positions as fixed indices: 0 field, 1 height, 2 X, 3 Y. Reordering
    // them here would mix up the columns without an error.
    job.inputs.push_back({p.input.trimmed(), false});
    job.inputs.push_back({p.height.trimmed(), false});
    job.inputs.push_back({db.GetChannelName(x), false});
    job.inputs.push_back({db.GetChannelName(y), false});
    job.outputs.push_back({p.output.trimmed(), 0});
    const bool geographic = IsGeographicDatabase(db);
    DrapeOptions options;
    options.levelHeight = p.level;
    options.sourceDepth = p.sourceDepth;
    options.damping = p.damping;
    options.gapSamples = p.gap;
    // Held by a shared pointer so that copies of the kernel lock the same mutex; a mutex itself
    // cannot be copied into the closure.
    auto guard = std::make_shared<std::mutex>();
    job.kernel = [options, geographic, stats, guard](const LineInputs& in, LineOutputs& out) {
        const std::vector<double> d = DistanceAlongLine(in.columns[2], in.columns[3], geographic);
        // Collected apart and added after success, so a refused line leaves the totals alone and
        // the lock is held just for two additions. Counts and sums of squares can be added across
        // lines where root mean squares cannot: 100 samples with 400 and 300 with 1200 give 1600 /
        // 400 = 4.
        DrapeStatistics local;
        if (!DrapeToLevel(d, in.columns[1], in.columns[0], options, out.columns[0], &local)) {
            out.error = Lang("Line %1 goes back along itself: its distance decreases, so it cannot be levelled.",
                             "测线 %1 有折返：沿线距离减小，无法校正。")
                            .arg(in.lineName);
            return false;
        }
        if (stats) {
            std::lock_guard<std::mutex> lock(*guard);
            stats->samples += local.samples;
            stats->sumSquares += local.sumSquares;
        }
        return true;
    };
    return job;
}

} // namespace zr::proc

using namespace zr::proc;

namespace {

enum : int {
    // The later ids count up from this one, ending with 1208 for the scope, so a new entry in the
    // middle shifts those after it.
    kDrdIdInput = 1201,
    kDrdIdHeight,
    kDrdIdLevel,
    kDrdIdDepth,
    kDrdIdDamping,
    kDrdIdGap,
    kDrdIdOutput,
    kDrdIdScope,
};

} // namespace

CDlgDrape::CDlgDrape(ZrDataBase* db, const DrapeParams& p, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    setWindowTitle(Lang("Drape Correction", "起伏校正"));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    zrtool::ColumnComboOptions options;
    options.numericOnly = true;
    m_input = new QComboBox(this);
    m_input->setMinimumContentsLength(20);
    zrtool::FillColumnCombo(m_input, m_db, options);
    // findText gives -1 for a name that is not in the list. The combo then shows no choice, and
    // OnOK asks for one.
    m_input->setCurrentIndex(m_input->findText(p.input));
    zrtool::AddFormRow(grid, row++, Lang("Input column", "输入列"), m_input, kDrdIdInput,
                       Lang("The field observed on the uneven track", "在起伏测线上观测的场值"), this);
    m_height = new QComboBox(this);
    m_height->setMinimumContentsLength(20);
    zrtool::FillColumnCombo(m_height, m_db, options);
    m_height->setCurrentIndex(m_height->findText(p.height));
    zrtool::AddFormRow(grid, row++, Lang("Height column", "高度列"), m_height, kDrdIdHeight,
                       Lang("The height of each reading (elevation or altitude), metres, upward positive",
                            "每个读数的高度（高程或飞行高度），米，向上为正"),
                       this);
    m_level = new QLineEdit(zr::FormatTrimmed(p.level, 3), this);
    zrtool::AddFormRow(grid, row++, Lang("Level height (m)", "水平面高度（米）"), m_level, kDrdIdLevel,
                       Lang("The height of the level line the field is reduced to, in the height column's units",
                            "场值归算到的水平线高度，单位同高度列"),
                       this);
    // A depth of 0 is shown as an empty field, so the placeholder explains the automatic choice;
    // Params turns the empty field back into 0.
    m_depth = new QLineEdit(p.sourceDepth > 0 ? zr::FormatTrimmed(p.sourceDepth, 3) : QString(), this);
    m_depth->setPlaceholderText(Lang("twice the spacing", "两倍点距"));
    zrtool::AddFormRow(grid, row++, Lang("Source depth (m)", "等效源深度（米）"), m_depth, kDrdIdDepth,
                       Lang("How far below the track (or the level line, where it is lower) the equivalent sources "
                            "lie; empty: twice the mean spacing of the readings",
                            "等效源位于测线（或更低处的水平线）之下的深度；留空则为读数平均点距的两倍"),
                       this);
    // Written in its shortest full form, since three decimals would turn a damping of 0.0004 into
    // 0.
    m_damping = new QLineEdit(zr::FormatShortest(p.damping), this);
    zrtool::AddFormRow(grid, row++, Lang("Damping", "阻尼系数"), m_damping, kDrdIdDamping,
                       Lang("Damping of the least-squares fit relative to the mean diagonal of the normal matrix: "
                            "larger values follow noise less; 0.001 suits clean data",
                            "最小二乘拟合的阻尼，相对于法方程矩阵的平均对角元：值越大越不跟随噪声；0.001 适合干净数据"),
                       this);
    m_gap = new QSpinBox(this);
    m_gap->setRange(0, kDrdMaxGap);
    m_gap->setValue(p.gap);
    zrtool::AddFormRow(grid, row++, Lang("Bridge null gaps up to (samples)", "桥接空值间隔（点数）"), m_gap, kDrdIdGap,
                       Lang("Null gaps of at most this many readings are bridged (position, height and value "
                            "interpolated) and get levelled values; longer gaps split the line into runs levelled "
                            "on their own",
                            "不超过此点数的空值间隔被桥接（位置、高度和场值插值）并得到校正值；更长的间隔将测线分段分别校正"),
                       this);
    m_output = new QLineEdit(p.output, this);
    zrtool::AddFormRow(grid, row++, Lang("Output column", "输出列"), m_output, kDrdIdOutput,
                       Lang("Column receiving the field on the level line; an existing column is overwritten",
                            "存放水平线上场值的列；已有的列将被覆盖"),
                       this);
    m_scope = new QComboBox(this);
    zrtool::FillScopeCombo(m_scope, false, p.scope);
    zrtool::AddFormRow(grid, row++, Lang("Lines", "测线"), m_scope, kDrdIdScope,
                       Lang("The lines corrected", "要校正的测线"), this);

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Reduce the lines to the level and write the output column",
                                                       "将测线归算到水平面并写入输出列"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);

    // The output name follows the input until the user takes it over. It starts as followed when
    // it is empty or equals the derived name, so a remembered name of the user's own is kept.
    m_autoOutput = p.output.isEmpty() || p.output == DrapeOutputName(p);
    // textEdited is sent for typing and not for setText, so the automatic renaming below does not
    // switch itself off.
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_autoOutput = false; });
    // Connected after the combo was filled and set, so building the dialog does not trigger a
    // renaming.
    connect(m_input, &QComboBox::currentIndexChanged, this, [this] {
        if (m_autoOutput)
            m_output->setText(DrapeOutputName(Params()));
    });
    adjustSize();
    setMinimumWidth(qMax(width(), 460));
}

// Reads the widgets without judging them, as it is also called while the user is still choosing.
// Level or damping text that is not a number leaves the default of DrapeParams; OnOK is where such
// text is refused.
DrapeParams CDlgDrape::Params() const
{
    DrapeParams p;
    p.input = m_input->currentText();
    p.height = m_height->currentText();
    double v = 0;
    if (zr::ParseDouble(m_level->text(), v))
        p.level = v;
    p.sourceDepth = 0;
    if (zr::ParseDouble(m_depth->text(), v))
        p.sourceDepth = v;
    if (zr::ParseDouble(m_damping->text(), v))
        p.damping = v;
    p.gap = m_gap->value();
    p.output = m_output->text().trimmed();
    // The index is used directly as the scope, so the combo's entries must be in the order of the
    // scope values.
    p.scope = m_scope->currentIndex();
    return p;
}

// Sends the standard accept slot through the checks in OnOK, so the dialog is not accepted with
// unchecked fields.
void CDlgDrape::accept()
{
    OnOK();
}

// The checks stop at the first failure, show its message, put the focus on the field concerned and
// leave the dialog open.
bool CDlgDrape::OnOK()
{
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        if (field)
            field->setFocus();
        return false;
    };
    if (m_input->currentIndex() < 0)
        return refuse(Lang("Please choose the input column.", "请选择输入列。"), m_input);
    if (m_height->currentIndex() < 0)
        return refuse(Lang("Please choose the height column.", "请选择高度列。"), m_height);
    if (m_height->currentIndex() == m_input->currentIndex())
        return refuse(Lang("The height column must differ from the input column.", "高度列不能与输入列相同。"),
                      m_height);
    double v = 0;
    if (!zr::ParseDouble(m_level->text(), v) || !std::isfinite(v))
        return refuse(Lang("The level height must be a number.", "水平面高度必须是数字。"), m_level);
    // An empty field passes, while a typed 0 is refused: the automatic depth has to be asked for
    // by leaving the field empty.
    if (!m_depth->text().trimmed().isEmpty() && (!zr::ParseDouble(m_depth->text(), v) || !std::isfinite(v) || v <= 0))
        return refuse(Lang("The source depth must be a number above 0 m, or empty for twice the spacing.",
                           "等效源深度必须是大于0的数（米），或留空取两倍点距。"),
                      m_depth);
    if (!zr::ParseDouble(m_damping->text(), v) || !std::isfinite(v) || v < 0)
        return refuse(Lang("The damping must be a number not below 0.", "阻尼系数必须是不小于0的数。"), m_damping);
    if (m_output->text().trimmed().isEmpty())
        return refuse(Lang("Please enter the name of the output column.", "请输入输出列的名称。"), m_output);
    // Calls done and not accept, because accept leads back into OnOK and the two would call each
    // other without end.
    done(QDialog::Accepted);
    return true;
}

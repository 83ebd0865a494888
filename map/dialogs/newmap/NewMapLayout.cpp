/*
 * Turns the survey database and the wizard's typed entries into the values a new map is built
 * from. ScanDatabaseRange folds the selected lines into bounds, ValidateRangeTexts judges the
 * edited bounds and NewMapRange takes them to map coordinates; the scale functions and
 * LayOutNewMap then work on that range with the same template, paper and unit lookups. The last
 * functions check and vary the file name. No state is kept here between calls.
 */
#include "map/dialogs/newmap/NewMapLayout.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "libs/geodesy/CUnitList.h"
#include "libs/geodesy/CommTools.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/model/MapHelpers.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::newmap {

using mapdlg::Tr;

namespace {

constexpr int kXYToLonLat = 0;

bool NewMapIsValue(double v)
{
    // The comparison is false for NaN as well, so NaN counts as missing along with the null value
    // and anything beyond it in size.
    return std::fabs(v) < ZR_NULL_VALUE;
}

bool NewMapIsAdaptive(const QString& name)
{
    return name.compare(QLatin1String("Adaptive(Horizontal)"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Adaptive(Vertical)"), Qt::CaseInsensitive) == 0;
}

// Reads a whole column into `out` (n values); what the column does not hold
// reads as missing.
void NewMapReadColumn(const ZrChannel* channel, std::vector<double>& out, int n)
{
    // The buffer is reused from line to line, so cells past `got` may hold an earlier line's
    // values until the fill below. The clamp keeps a negative or oversized count from moving the
    // fill's start outside the buffer.
    out.resize(static_cast<size_t>(n));
    const int got = channel ? std::clamp(channel->GetChannelData(out.data(), n), 0, n) : 0;
    std::fill(out.begin() + got, out.end(), ZR_NULL_VALUE);
}

void NewMapExtend(double v, bool& any, double& lo, double& hi)
{
    // The first value sets both bounds; starting from the stored zeros would pull 0 into a range
    // such as 500 to 900.
    if (!any) {
        lo = hi = v;
        any = true;
        return;
    }
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

} // namespace

// ---- scan ------------------------------------------------------------------------

RangeScan ScanDatabaseRange(ZrDataBase& db, bool lonLat, const ScanStep& step)
{
    RangeScan scan;
    std::unique_ptr<ZrTransform> transform;
    // Any other projection method leaves `transform` empty, and the columns are then taken as they
    // stand even in longitude/latitude mode.
    if (lonLat && gridplace::ProjMethodOf(db.GetProjParam()) == 2) {
        transform = std::make_unique<ZrTransform>();
        // A system PROJ refuses converts nothing: every point is then left
        // out and counted, never taken as degrees.
        transform->SetProjSingle(db.GetProjParam(), kXYToLonLat);
        scan.converted = true;
    }
    const int xChannel = db.GetXIndex();
    const int yChannel = db.GetYIndex();
    const int lineCount = db.GetLineCount();
    std::vector<double> xs;
    std::vector<double> ys;
    for (int i = 0; i < lineCount; ++i) {
        // Asked before the selection test, so progress also counts the lines that are skipped.
        if (step && !step(i, lineCount)) {
            scan.cancelled = true;
            return scan;
        }
        if (!db.GetLineSelect(i) || xChannel < 0 || yChannel < 0)
            continue;
        ZrLine* line = db.GetLine(i);
        const ZrChannel* cx = line ? line->GetChannel(xChannel) : nullptr;
        const ZrChannel* cy = line ? line->GetChannel(yChannel) : nullptr;
        if (!cx || !cy)
            continue;
        // The X column sets the point count: a shorter Y column is padded with missing values, and
        // a longer one is read only up to n.
        const int n = cx->GetChannelPointCount();
        if (n <= 0)
            continue;
        NewMapReadColumn(cx, xs, n);
        NewMapReadColumn(cy, ys, n);
        if (!transform) {
            for (int j = 0; j < n; ++j) {
                if (NewMapIsValue(xs[j]))
                    NewMapExtend(xs[j], scan.anyX, scan.xmin, scan.xmax);
                if (NewMapIsValue(ys[j]))
                    NewMapExtend(ys[j], scan.anyY, scan.ymin, scan.ymax);
            }
            continue;
        }
        // Points missing a coordinate stay missing through the conversion;
        // only the others count as not converted when they come back missing.
        std::int64_t present = 0;
        for (int j = 0; j < n; ++j)
            present += NewMapIsValue(xs[j]) && NewMapIsValue(ys[j]);
        // Overwrites both columns in place, which is why the present points are counted
        // beforehand.
        transform->ExecTransform(xs.data(), ys.data(), nullptr, n);
        std::int64_t kept = 0;
        for (int j = 0; j < n; ++j) {
            if (!NewMapIsValue(xs[j]) || !NewMapIsValue(ys[j]) || !std::isfinite(xs[j]) || !std::isfinite(ys[j]))
                continue;
            ++kept;
            NewMapExtend(xs[j], scan.anyX, scan.xmin, scan.xmax);
            NewMapExtend(ys[j], scan.anyY, scan.ymin, scan.ymax);
        }
        // With 100 points present and 97 kept this adds 3. The lower limit of 0 matters if a point
        // counted as missing comes back with usable values, which could make `kept` the larger.
        scan.unconverted += std::max<std::int64_t>(0, present - kept);
    }
    return scan;
}

// ---- checks ------------------------------------------------------------------------

bool RangeMarks::Any() const
{
    return std::any_of(std::begin(row), std::end(row), [](bool b) { return b; });
}

RangeMarks ValidateRangeTexts(const QString texts[4], bool lonLat, bool listChosen, bool projectionShown)
{
    RangeMarks marks;
    double v[4] = {0, 0, 0, 0};
    bool ok[4] = {false, false, false, false};
    for (int r = 0; r < 4; ++r) {
        v[r] = CommTools::toNumber(texts[r], &ok[r]);
        if (ok[r] && lonLat) {
            const double limit = (r == 0 || r == 2) ? 180.0 : 90.0;
            ok[r] = v[r] >= -limit && v[r] <= limit;
        }
        marks.row[r] = !ok[r];
    }
    // Rows 0/2 are the X (longitude) pair, 1/3 the Y (latitude) pair.
    for (int lo : {0, 1}) {
        const int hi = lo + 2;
        // Equal bounds fail too: 120 and 120 mark both rows. When one text of the pair has already
        // failed, its partner is not marked here, so only the wrong text is flagged.
        if (ok[lo] && ok[hi] && !(v[lo] < v[hi]))
            marks.row[lo] = marks.row[hi] = true;
    }
    marks.row[4] = !listChosen;
    marks.row[5] = !projectionShown;
    return marks;
}

// ---- scale ---------------------------------------------------------------------------

ScaleFit TestTemplateScale(const D2DBox& range, const QString& templateName, double scale, const QString& unitName)
{
    const model::PaperTemplateTable templates;
    const model::ZrTemplate* tmpl = templates.FindTemplate(templateName);
    if (!tmpl)
        return ScaleFit::NoTemplate;
    // Comes after the template lookup but before the paper's, so an adaptive template must exist
    // yet passes without its paper or the scale being tested.
    if (NewMapIsAdaptive(templateName))
        return ScaleFit::Fits;
    const model::PaperSizeTable papers;
    const model::ZrPaperSize* paper = papers.FindPaper(tmpl->paperName);
    if (!paper)
        return ScaleFit::NoPaper;
    const double ratio = CUnitList().findRatioInProj(unitName);
    const double k = scale / ratio / 100.0; // map units per paper centimetre
    // Written as a negation so that NaN fails; a ratio of 0 gives infinity or NaN and ends here as
    // well. With scale 10000 and ratio 1, k is 100.
    if (!(k > 0) || !std::isfinite(k))
        return ScaleFit::TooSmall;
    const double horizontal = tmpl->Rotation == 0 ? paper->Width : paper->Height;
    const double vertical = tmpl->Rotation == 0 ? paper->Height : paper->Width;
    // At k = 100 on paper 20 high, a range 2300 high needs 23 and stays under the limit of 24,
    // while 2500 needs 25 and is refused. One direction over its limit is enough.
    if ((range.ymax - range.ymin) / k > 1.2 * vertical || (range.xmax - range.xmin) / k > 1.2 * horizontal)
        return ScaleFit::TooSmall;
    return ScaleFit::Fits;
}

bool CheckTemplateScale(const D2DBox& range, const QString& templateName, double scale, const QString& unitName,
                        QWidget* parent)
{
    switch (TestTemplateScale(range, templateName, scale, unitName)) {
    case ScaleFit::Fits:
        return true;
    case ScaleFit::NoTemplate:
        return false;
    case ScaleFit::NoPaper: {
        const model::PaperTemplateTable templates;
        const model::ZrTemplate* tmpl = templates.FindTemplate(templateName);
        ZrMessageBox::Warning(Tr("The paper %1 of template %2 does not exist!", "模板 %2 的纸张 %1 不存在！")
                                  .arg(tmpl ? tmpl->paperName : QString(), templateName),
                              QStringLiteral("Tip!"), parent);
        return false;
    }
    case ScaleFit::TooSmall:
        break;
    }
    ZrMessageBox::Warning(
        Tr("The scale bar value entered is too small, please reinput!", "输入的比例尺值太小，请重新输入！"),
        QStringLiteral("Tip!"), parent);
    return false;
}

double ProposeScale(const D2DBox& range, const QString& templateName, const QString& unitName)
{
    const model::PaperTemplateTable templates;
    const model::ZrTemplate* tmpl = templates.FindTemplate(templateName);
    if (!tmpl)
        return 0.0;
    const model::PaperSizeTable papers;
    // Zero stands for no proposal; LayOutNewMap refuses it if it is passed on as a scale.
    if (!papers.FindPaper(tmpl->paperName))
        return 0.0;
    return model::CalcScaleForTemplate(range, *tmpl, CUnitList().findRatioInProj(unitName), papers);
}

// ---- layout ----------------------------------------------------------------------------

bool LayOutNewMap(model::ZrBasemap& page, const NewMapLayout& layout)
{
    if (!(layout.scale > 0) || !std::isfinite(layout.scale))
        return false;
    const model::PaperTemplateTable templates;
    const model::ZrTemplate* tmpl = templates.FindTemplate(layout.templateName);
    if (!tmpl)
        return false;
    model::PaperSizeTable papers;
    if (!papers.FindPaper(tmpl->paperName))
        return false;
    const double ratio = CUnitList().findRatioInProj(layout.unitName);
    // The page gets the range twice: as typed, flagged by whether it is in degrees, and in map
    // coordinates for the paper. The third argument of ApplyPaperTemplate is the same map units
    // per centimetre that TestTemplateScale works with.
    page.SetRangeNeedsTransform(layout.lonLat ? 1 : 0);
    page.SetDataRange(layout.typedRange);
    page.ApplyPaperTemplate(layout.mapRange, *tmpl, layout.scale / ratio / 100.0, layout.scale, layout.unitName,
                            &papers);
    return true;
}

bool NewMapRange(const D2DBox& typed, bool lonLat, const QString& mapProj4, D2DBox& mapRange)
{
    if (!lonLat) {
        mapRange = typed;
        return true;
    }
    return gridplace::LonLatRangeToMap(typed, mapProj4, mapRange);
}

// ---- names --------------------------------------------------------------------------------

MapNameCheck CheckNewMapName(const QString& typed, QString& name)
{
    name = typed.trimmed();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The part before the last dot decides emptiness: ".map" leaves nothing and is Empty, while
    // "a.b" leaves "a" and ends as "a.b.map". `name` already holds the trimmed text, whatever the
    // result.
    const QString base = dot >= 0 ? name.left(dot) : name;
    if (base.trimmed().isEmpty())
        return MapNameCheck::Empty;
    if (!IsFitFileName(name, QStringLiteral(".map")))
        return MapNameCheck::Forbidden;
    if (!name.endsWith(QLatin1String(".map"), Qt::CaseInsensitive))
        name += QStringLiteral(".map");
    return MapNameCheck::Ok;
}

QString NoMapNameText()
{
    return Tr("Please add the output map name!", "请输入输出地图名称！");
}

QString FreeMapName(const QString& name, const QString& folder, const QStringList& mapNames)
{
    QString stem = name.endsWith(QLatin1String(".map"), Qt::CaseInsensitive) ? name.chopped(4) : name;
    const qsizetype dash = stem.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        const QString tail = stem.mid(dash + 1);
        // An empty tail counts as digits, so "survey-" loses its dash. Only the last group goes:
        // "survey-2-3.map" gives the stem "survey-2" and first tries "survey-2-1.map".
        const bool digits = std::all_of(tail.begin(), tail.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (digits)
            stem.truncate(dash);
    }
    const QString dir = folder.isEmpty() ? QString() : WithTrailingSlash(folder);
    // Far more names than any folder holds; the search ends either way.
    constexpr int kMaxTries = 1000000;
    for (int m = 1; m <= kMaxTries; ++m) {
        const QString candidate = QStringLiteral("%1-%2.map").arg(stem).arg(m);
        // A listed name blocks a candidate even when the folder holds no such file. Counting
        // starts at 1, so gaps in the numbering are filled first.
        if (QFileInfo::exists(dir + candidate) || mapNames.contains(candidate, Qt::CaseSensitive))
            continue;
        return candidate;
    }
    return QString();
}

} // namespace zr::newmap

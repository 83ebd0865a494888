/*
 * Turns one column of the selected survey lines into map annotations, one at each point that has a
 * position and something to show. BuildPosting checks the chosen columns, counts the points for
 * the progress display, then takes line after line: coordinates are read for the map, the text
 * angle is set once per line, and numbers become text through a small cache in front of
 * PostingValueText. The new labels gather in a local list and replace the group's features only at
 * the end, so a failed check or a stopped run leaves the old posting in place.
 */
#include "map/items/CPosting.h"

#include "map/items/ItemsFeedback.h"
#include "map/items/SurveyColumns.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBase.h"

#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/archive/CArchive.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace zr::items {

using zr::model::D2AnnoteFeature;
using zr::model::D2DBox;
using zr::model::D2DPoint;

namespace {

// A text of white space only, found without making a trimmed copy.
bool IsBlank(const QString& t)
{
    // An empty text counts as blank too, since all_of over no characters is true.
    return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.isSpace(); });
}

const char* const kPostingArchiveName = "MapPosting";

// The text angle of a line in "Line Direction": from its first to its last
// point with both coordinates, in degrees counter-clockwise from east.
double PostingLineAngle(const std::vector<double>& xs, const std::vector<double>& ys)
{
    const size_t n = xs.size();
    if (n < 2)
        return 0.0;
    size_t first = 0;
    while (first < n && (IsMissingSample(xs[first]) || IsMissingSample(ys[first])))
        ++first;
    if (first == n)
        return 0.0;
    size_t last = n - 1;
    // Needs no lower bound: the search stops at `first` at the latest, which is known to have both
    // coordinates. With a single such point both ends are the same.
    while (IsMissingSample(xs[last]) || IsMissingSample(ys[last]))
        --last;
    const double a = zr::model::GetAzimuth(D2DPoint(xs[first], ys[first]), D2DPoint(xs[last], ys[last]));
    // Turns a clockwise angle from north into a counter-clockwise one from east: 135 gives 315, 90
    // gives 360 and so 0, and 0 gives 450 and so 90.
    double g = 360.0 - (a - 90.0);
    if (g >= 360.0)
        g -= 360.0;
    return g;
}

// Tenths of a degree; an angle beyond what an annotation holds is taken
// modulo full turns.
std::int32_t PostingEscapement(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    double tenths = degrees * 10.0;
    // The cast below is undefined for values outside 32 bits, so large angles lose their full
    // turns first. The cast drops the fraction: 12.39 degrees become 123 tenths.
    if (std::fabs(tenths) > 1e9)
        tenths = std::fmod(tenths, 3600.0);
    return static_cast<std::int32_t>(tenths);
}

} // namespace

QString PostingValueText(double value, double base, int decimals)
{
    char text[400];
    // The base is taken off before rounding: 48123.456 with base 48000 and one decimal gives
    // "123.5". to_chars ignores the locale, so the decimal sign is a point everywhere; a number
    // that does not fit the buffer becomes "*".
    const int places = std::clamp(decimals, 0, CPosting::kMaxDecimals);
    const auto r = std::to_chars(text, text + sizeof text, value - base, std::chars_format::fixed, places);
    if (r.ec != std::errc())
        return QStringLiteral("*");
    return QString::fromLatin1(text, static_cast<qsizetype>(r.ptr - text));
}

CPosting::CPosting()
{
    type = zr::model::kGroupTypePosting;
    SetCoordKind(zr::model::kCoordData);
}

CPosting::~CPosting() = default;

CPosting& CPosting::operator=(const CPosting& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    Param = other.Param;
    return *this;
}

void CPosting::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    const PostingParam& p = Param;
    if (ar.IsStoring()) {
        ar << QStringLiteral("MapPosting_1.0.0");
        ar << p.LabelChannel << p.CharacterSize << p.LabelColor << p.Text << p.LabelDirection << p.DeflectionAngle
           << p.LabelLocation << p.HorizontalOffset << p.VerticalOffset << p.DrawNull << p.BaseValue;
        return;
    }
    ar.ReadVersionTag(QLatin1String(kPostingArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    // Starts from the current parameters, so the ones the record does not hold, such as
    // MaskChannel and DecimalPlaces, keep their values after loading.
    PostingParam read = Param;
    ar >> read.LabelChannel >> read.CharacterSize >> read.LabelColor >> read.Text >> read.LabelDirection >>
        read.DeflectionAngle >> read.LabelLocation >> read.HorizontalOffset >> read.VerticalOffset >>
        read.DrawNull >> read.BaseValue;
    Param = read;
}

bool CPosting::BuildPosting(ZrDataBase& db)
{
    const PostingParam p = Param;
    const int columns = db.GetChannelCount();
    if (p.LabelChannel < 0) {
        ShowMessage(QStringLiteral("No column is chosen to post."), QStringLiteral("未选择要标注的列。"));
        return false;
    }
    // A negative mask column passes, as it means no mask. The message names the larger of the two:
    // label 2 and mask 7 in a database of 5 columns report column 8.
    if (p.LabelChannel >= columns || p.MaskChannel >= columns) {
        // Counted from 1 for the user; 64 bits, as a column read from a file may be any number.
        const qint64 missing = qint64(std::max(p.LabelChannel, p.MaskChannel)) + 1;
        ShowMessage(QStringLiteral("The database has no column %1 to post.").arg(missing),
                    QStringLiteral("数据库中没有要标注的第 %1 列。").arg(missing));
        return false;
    }
    const int xChannel = db.GetXIndex();
    const int yChannel = db.GetYIndex();
    if (xChannel < 0 || yChannel < 0) {
        ShowNoCoordinateColumns();
        return false;
    }
    zr::model::ZrBase* page = GetOwner();
    const std::unique_ptr<ZrTransform> transform =
        MakeSurveyToMapTransform(db.GetProjParam(), page ? page->GetProj4String() : QString());
    const int lineCount = db.GetLineCount();

    zr::model::SetGlobalProgressTitle(QStringLiteral("Create a point symbol map..."));
    zr::model::ScopedGlobalProgress display(500);
    // Counts selected lines by their x column alone, before any data is read; the sum sets the
    // length of the progress display and the room reserved for labels.
    std::int64_t total = 0;
    for (int e = 0; e < lineCount; ++e)
        if (db.GetLineSelect(e))
            if (ZrLine* line = db.GetLine(e))
                if (const ZrChannel* cx = line->GetChannel(xChannel))
                    total += cx->GetChannelPointCount();
    PointProgress progress(total);

    // Every annotation starts as a copy of this one.
    D2AnnoteFeature style;
    style.color = p.LabelColor;
    style.size = p.CharacterSize;
    style.offsetX = p.HorizontalOffset;
    style.offsetY = -p.VerticalOffset;
    style.anchor = p.LabelLocation;

    // One thread: the annotations are a million small blocks, and the heap
    // hands them out fastest to one thread at a time.
    std::vector<std::unique_ptr<D2AnnoteFeature>> labels;
    labels.reserve(static_cast<size_t>(total));
    std::vector<double> xs, ys, values, mask;
    std::vector<QString> texts;
    const QString star = QStringLiteral("*");
    // Survey values repeat: a value met recently shares its text (one
    // implicitly shared string) instead of making it again.
    struct CachedText {
        double value = 0.0;
        QString text;
    };
    std::vector<CachedText> recent(1024);
    const auto numberText = [&](double value) -> const QString& {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // Round numbers such as 100.0 have only zeros in their low bits and would all share slot
        // 0, so higher bits are folded in before the lowest ten pick one of the 1024 slots.
        CachedText& slot = recent[size_t((bits ^ (bits >> 29) ^ (bits >> 41)) & 1023u)];
        // A fresh slot holds value 0.0 with a null text; without the null test a real 0.0 would
        // match it and get no text. Comparing bytes keeps 0.0 and -0.0 apart. Another value
        // falling on the same slot simply replaces it.
        if (slot.text.isNull() || std::memcmp(&slot.value, &value, sizeof value) != 0) {
            slot.value = value;
            slot.text = PostingValueText(value, p.BaseValue, p.DecimalPlaces);
        }
        return slot.text;
    };
    std::int64_t done = 0;
    for (int e = 0; e < lineCount; ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        ZrChannel* label = line ? line->GetChannel(p.LabelChannel) : nullptr;
        ZrChannel* maskChannel = line && p.MaskChannel >= 0 ? line->GetChannel(p.MaskChannel) : nullptr;
        if (!label || !ReadLineXY(*line, xChannel, yChannel, transform.get(), xs, ys))
            continue;
        const size_t n = xs.size();
        const bool isText = label->GetChannelDataStyle() != 0;
        if (isText) {
            texts = label->GetChannelTexts();
            // A text column shorter than the line is filled up with null texts, which IsBlank
            // skips later.
            texts.resize(n);
        } else {
            // Filled with the null value first, so a row the column does not supply counts as
            // missing instead of repeating the previous line's value.
            values.assign(n, ZR_NULL_VALUE);
            label->GetChannelData(values.data(), static_cast<int>(n));
        }
        const bool masked = maskChannel != nullptr;
        if (masked) {
            // Only whether a mask value is missing matters: a mask of 0 still lets the point be
            // posted.
            mask.assign(n, ZR_NULL_VALUE);
            maskChannel->GetChannelData(mask.data(), static_cast<int>(n));
        }

        D2AnnoteFeature lineStyle(style);
        // The deflection is added in either mode: a line angle of 90 with a deflection of 15 gives
        // 1050, and without line direction 150.
        lineStyle.font.escapement =
            PostingEscapement((p.LabelDirection == 0 ? PostingLineAngle(xs, ys) : 0.0) + p.DeflectionAngle);
        for (size_t j = 0; j < n; ++j) {
            // Leaving here drops the labels made so far; the group's features have not been
            // touched yet.
            if (!progress.Step(done + static_cast<std::int64_t>(j)))
                return false;
            if ((masked && IsMissingSample(mask[j])) || IsMissingSample(xs[j]) || IsMissingSample(ys[j]))
                continue;
            // Points into texts, the cache or star, so no string is copied for the choice. A
            // cached text may be overwritten by the next numberText call, so it has to be used
            // within this pass.
            const QString* text = nullptr;
            if (isText) {
                const QString& t = texts[j];
                // A "*" in a text column is skipped whatever DrawNull says; that setting only
                // decides whether a missing number is drawn as "*".
                if (IsBlank(t) || t == star)
                    continue;
                text = &t;
            } else if (!IsMissingSample(values[j])) {
                text = &numberText(values[j]);
            } else if (p.DrawNull == 1) {
                text = &star;
            } else {
                continue;
            }
            auto annote = std::make_unique<D2AnnoteFeature>(lineStyle);
            annote->x = xs[j];
            annote->y = ys[j];
            annote->SetText(*text);
            // The box GetBoundRect would give a data annotation first.
            annote->SetBoundRect(D2DBox(annote->x, annote->x, annote->y, annote->y));
            labels.push_back(std::move(annote));
        }
        // Moves the progress base on by this line's points, skipped ones included, so that the
        // next line's counts continue from here.
        done += static_cast<std::int64_t>(n);
    }

    // Success: the new labels replace the old features in one step.
    ClearFeatures();
    AppendAnnotes(std::move(labels));
    D2DBox extent;
    GetDataExtent(&extent);
    return true;
}

} // namespace zr::items

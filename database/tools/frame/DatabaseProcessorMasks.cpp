// The work of the polygon and reference masks and of the coordinate restore.
#include "database/tools/frame/DatabaseProcessor.h"

#include <QMessageBox>

#include <vector>

#include "database/columns/ZrDialogText.h"
#include "database/tools/PolygonSet.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "database/tools/selection/ZrMaskWork.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

// One column of one line, read in bulk and as long as the line (slots past
// the column's own end read as null). Writes go back in one piece, only when
// something changed, keeping the column's own length; a text column gets
// only its changed cells written, so untouched texts stay as they are.
class MaskLineCells {
public:
    // Resets all state, so one object can serve line after line. Flush must come before the next
    // Load, because changes still pending are dropped here.
    void Load(ZrChannel* channel, int points)
    {
        m_channel = channel;
        m_dirty = false;
        m_changed.clear();
        m_values = channel ? channel->GetChannelValues() : std::vector<double>();
        // Taken before the resize below, which pads a short column with nulls up to the line's
        // length. Set relies on it to tell real cells from padding.
        m_own = static_cast<int>(m_values.size());
        m_text = channel && channel->GetChannelDataStyle() != ZR_STYLE_NUMERIC;
        m_values.resize(static_cast<size_t>(points > 0 ? points : 0), ZR_NULL_VALUE);
    }
    double operator[](int j) const { return m_values[static_cast<size_t>(j)]; }
    // Like ZrChannel::SetValue: a slot past the column's end is left alone.
    void Set(int j, double value)
    {
        // An equal value is not recorded as a change, so blanking cells that are already null
        // causes no write.
        if (j >= m_own || m_values[static_cast<size_t>(j)] == value)
            return;
        m_values[static_cast<size_t>(j)] = value;
        m_dirty = true;
        if (m_text)
            m_changed.push_back(j);
    }
    void Flush()
    {
        if (!m_dirty || !m_channel)
            return;
        if (m_text) {
            // Only the recorded cells are written. Sending back the whole column as numbers would
            // lose texts that do not read as numbers.
            for (int j : m_changed)
                m_channel->SetValue(j, m_values[static_cast<size_t>(j)]);
        } else {
            m_channel->SetChannelData(m_values.data(), m_own);
        }
        // Makes a second Flush do nothing. The coordinate masks depend on this when x and y are
        // one column and both names refer to the same object.
        m_dirty = false;
        m_changed.clear();
    }

private:
    ZrChannel* m_channel = nullptr;
    std::vector<double> m_values;
    std::vector<int> m_changed;
    int m_own = 0;
    bool m_text = false;
    bool m_dirty = false;
};

// Whether a point with both coordinates is blanked by the polygon mode.
inline bool MaskBlanksPoint(const PolygonSet& polygons, int mode, double x, double y)
{
    if (mode == zrmask::kMaskInside)
        return polygons.ContainsAny(x, y);
    // Any mode other than inside blanks the points outside. With no polygon at all, no point is
    // contained, so without the count test every point would be blanked.
    return polygons.PolygonCount() > 0 && !polygons.ContainsAny(x, y);
}

} // namespace

// Reads the polygon file once and passes the set to the overload below. An unreadable file returns
// before any column is touched.
int DatabaseProcessor::MaskChannelByPolygon(int x, int y, int mask, const QString& path, int mode)
{
    PolygonSet polygons;
    if (!polygons.Read(path))
        return zrmask::kMaskUnreadable;
    return MaskChannelByPolygon(x, y, mask, polygons, mode);
}

// Only ever blanks: points the mode spares keep what the mask column held. Selected lines alone
// are changed, but every line advances the progress. Lines finished before a cancel stay masked.
int DatabaseProcessor::MaskChannelByPolygon(int x, int y, int mask, const PolygonSet& polygons, int mode)
{
    if (!m_db)
        return zrmask::kMaskBadXY;
    const int columns = m_db->GetChannelCount();
    if (x < 0 || y < 0 || mask < 0 || x >= columns || y >= columns || mask >= columns)
        return zrmask::kMaskBadXY;
    const int lines = m_db->GetLineCount();
    MaskLineCells xs, ys, ms;
    for (int i = 0; i < lines; ++i) {
        ZrLine* line = m_db->GetLine(i);
        const int n = line ? line->GetPointCount() : 0;
        if (line && line->GetLineSelect() && n > 0) {
            xs.Load(line->GetChannel(x), n);
            ys.Load(line->GetChannel(y), n);
            ms.Load(line->GetChannel(mask), n);
            for (int j = 0; j < n; ++j) {
                const double px = xs[j], py = ys[j];
                // A point lacking either coordinate cannot be placed, so it is blanked in both
                // modes and never reaches the polygon test.
                if (px == ZR_NULL_VALUE || py == ZR_NULL_VALUE || MaskBlanksPoint(polygons, mode, px, py))
                    ms.Set(j, ZR_NULL_VALUE);
            }
            ms.Flush();
        }
        if (!zrtool::WorkerStep(*m_db, i, lines))
            return zrmask::kMaskCancelled;
    }
    m_db->SetProgress(1.0);
    return zrmask::kMaskDone;
}

// Blanks the coordinates themselves, after saving them in copy columns that RestoreXY reads back.
// All checks and the question to the user come before the first column is added or written.
// Returns true only when every line was processed.
bool DatabaseProcessor::MaskXYByPolygon(const QString& path, int mode, QWidget* parent)
{
    if (!m_db)
        return false;
    zrmask::ZrXYCopies xy;
    const int checked = zrmask::CurrentXY(*m_db, xy);
    if (checked != zrmask::kMaskDone) {
        zrmask::ShowMaskError(checked == zrmask::kMaskNoXY ? zrmask::NoXYText() : zrmask::BadXYText(), parent);
        return false;
    }
    const QString xName = m_db->GetChannelName(xy.x);
    const QString yName = m_db->GetChannelName(xy.y);
    // The file first: an unreadable one must leave no empty copies behind,
    // whose nulls a later restore would write over the coordinates.
    PolygonSet polygons;
    if (!polygons.Read(path)) {
        zrmask::ShowMaskError(zrmask::UnreadableText(true), parent);
        return false;
    }
    xy.xCopy = zrmask::ExactColumn(*m_db, zrmask::CopyName(xName));
    xy.yCopy = zrmask::ExactColumn(*m_db, zrmask::CopyName(yName));
    // One existing copy is enough to ask, since the loop below overwrites both copies with the
    // present coordinates.
    if (xy.xCopy >= 0 || xy.yCopy >= 0) {
        const QString ask = Lang("Column %1,%2 already exists. Replace it?", "数据列%1,%2已存在，是否替换？")
                                .arg(xName, yName);
        if (zr::ZrMessageBox::Show(ask, QStringLiteral("Zoral"), QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::Information, parent)
            != QMessageBox::Yes)
            return false;
    }
    QString why;
    // A copy column is added only where none exists; an existing one is reused after the user's
    // consent.
    if (xy.xCopy < 0 && (xy.xCopy = zrmask::AddCopyColumn(*m_db, zrmask::CopyName(xName), xy, &why)) < 0) {
        zrmask::ShowMaskError(why, parent);
        return false;
    }
    if (xy.yCopy < 0) {
        // Equal names lead to the same copy name, so the column just found or added for x serves y
        // as well.
        if (yName == xName)
            xy.yCopy = xy.xCopy;
        else if ((xy.yCopy = zrmask::AddCopyColumn(*m_db, zrmask::CopyName(yName), xy, &why)) < 0) {
            zrmask::ShowMaskError(why, parent);
            return false;
        }
    }
    const int lines = m_db->GetLineCount();
    MaskLineCells xs, ysOwn;
    // When x and y are the same column, both names share one buffer. Two buffers would each load
    // and flush the same cells separately.
    MaskLineCells& ys = xy.y == xy.x ? xs : ysOwn;
    for (int i = 0; i < lines; ++i) {
        ZrLine* line = m_db->GetLine(i);
        if (!line)
            continue;
        // Saved before the blanking below, or the copies would already hold the nulls. Unselected
        // lines are saved too, because RestoreXY writes the copies back on every line.
        line->CopyChannelDataAndInfo(xy.x, xy.xCopy);
        line->CopyChannelDataAndInfo(xy.y, xy.yCopy);
        const int n = line->GetPointCount();
        if (line->GetLineSelect() && n > 0) {
            xs.Load(line->GetChannel(xy.x), n);
            if (&ys != &xs)
                ys.Load(line->GetChannel(xy.y), n);
            for (int j = 0; j < n; ++j) {
                const double px = xs[j], py = ys[j];
                if (px == ZR_NULL_VALUE || py == ZR_NULL_VALUE || MaskBlanksPoint(polygons, mode, px, py)) {
                    xs.Set(j, ZR_NULL_VALUE);
                    ys.Set(j, ZR_NULL_VALUE);
                }
            }
            xs.Flush();
            ys.Flush();
        }
        if (m_stepper && !m_stepper->Step(i, lines))
            return false;
    }
    return true;
}

// Finds the current coordinate columns and makes sure each has a copy column, but copies no
// values. xNew and yNew tell MaskXYByZ which copies it still has to fill, so this must run first.
int DatabaseProcessor::PrepareXYCopies(zrmask::ZrXYCopies& copies, QString* why)
{
    // Clears flags and indices left from an earlier call; a stale xNew would let MaskXYByZ
    // overwrite a saved copy.
    copies = zrmask::ZrXYCopies();
    if (!m_db)
        return zrmask::kMaskNoXY;
    const int checked = zrmask::CurrentXY(*m_db, copies);
    if (checked != zrmask::kMaskDone)
        return checked;
    const QString xName = zrmask::CopyName(m_db->GetChannelName(copies.x));
    copies.xCopy = zrmask::ExactColumn(*m_db, xName);
    if (copies.xCopy < 0) {
        copies.xCopy = zrmask::AddCopyColumn(*m_db, xName, copies, why);
        if (copies.xCopy < 0)
            return zrmask::kMaskCopyRefused;
        copies.xNew = true;
    }
    const QString yName = zrmask::CopyName(m_db->GetChannelName(copies.y));
    // If x and y are the same column, the copy just added is found here. yNew then stays unset and
    // MaskXYByZ fills that copy once.
    copies.yCopy = zrmask::ExactColumn(*m_db, yName);
    if (copies.yCopy < 0) {
        copies.yCopy = zrmask::AddCopyColumn(*m_db, yName, copies, why);
        if (copies.yCopy < 0)
            return zrmask::kMaskCopyRefused;
        copies.yNew = true;
    }
    return zrmask::kMaskDone;
}

// Blanks both coordinates of each point whose reference value is null or outside minimum to
// maximum. Expects the indices and flags from PrepareXYCopies, and rejects any index out of range
// before touching a line.
int DatabaseProcessor::MaskXYByZ(int reference, double minimum, double maximum, const zrmask::ZrXYCopies& copies)
{
    if (!m_db)
        return zrmask::kMaskBadXY;
    const int columns = m_db->GetChannelCount();
    for (int c : {copies.x, copies.y, copies.xCopy, copies.yCopy, reference})
        if (c < 0 || c >= columns)
            return zrmask::kMaskBadXY;
    const int lines = m_db->GetLineCount();
    MaskLineCells xs, ysOwn, zs;
    MaskLineCells& ys = copies.y == copies.x ? xs : ysOwn;
    for (int k = 0; k < lines; ++k) {
        ZrLine* line = m_db->GetLine(k);
        if (line) {
            // Only a newly added copy is filled. An existing one may hold coordinates from before
            // an earlier mask, and copying again would replace them with that mask's nulls. As
            // above, unselected lines are filled too.
            if (copies.xNew)
                line->CopyChannelDataAndInfo(copies.x, copies.xCopy);
            if (copies.yNew)
                line->CopyChannelDataAndInfo(copies.y, copies.yCopy);
            const int n = line->GetPointCount();
            if (line->GetLineSelect() && n > 0) {
                xs.Load(line->GetChannel(copies.x), n);
                if (&ys != &xs)
                    ys.Load(line->GetChannel(copies.y), n);
                // A reference shorter than the line reads as null past its end, so those points
                // are blanked. It has its own buffer, so it may even be one of the coordinate
                // columns.
                zs.Load(line->GetChannel(reference), n);
                for (int l = 0; l < n; ++l) {
                    const double v = zs[l];
                    // A value equal to a limit stays; NaN limits blank nothing but nulls.
                    if (v == ZR_NULL_VALUE || v < minimum || v > maximum) {
                        xs.Set(l, ZR_NULL_VALUE);
                        ys.Set(l, ZR_NULL_VALUE);
                    }
                }
                xs.Flush();
                ys.Flush();
            }
        }
        if (!zrtool::WorkerStep(*m_db, k, lines))
            return zrmask::kMaskCancelled;
    }
    m_db->SetProgress(1.0);
    return zrmask::kMaskDone;
}

namespace {
// Restoring needs the copy that masking saved of a coordinate column.
QString SavedCopyMissing(const QString& column)
{
    // The two-argument form of arg replaces both places in one pass, so a column name that itself
    // contains "%2" is left intact.
    return Lang("The saved copy of %1 (%2) does not exist!", "%1 的备份列（%2）不存在！")
        .arg(column, zrmask::CopyName(column));
}
} // namespace

// Writes the saved copies back over the current coordinate columns on every line. Returns 1 when
// done, and 0 when there is nothing to work on or a check refuses.
int DatabaseProcessor::RestoreXY(QWidget* parent)
{
    if (!m_db || m_db->GetLineCount() == 0)
        return 0;
    zrmask::ZrXYCopies xy;
    const int checked = zrmask::CurrentXY(*m_db, xy);
    if (checked != zrmask::kMaskDone) {
        zrmask::ShowMaskError(checked == zrmask::kMaskNoXY ? zrmask::NoXYText() : zrmask::BadXYText(), parent);
        return 0;
    }
    const QString xName = m_db->GetChannelName(xy.x);
    const QString yName = m_db->GetChannelName(xy.y);
    // Both copies are looked up before anything is written, so a missing one cannot leave one
    // coordinate restored and the other still masked.
    xy.xCopy = zrmask::ExactColumn(*m_db, zrmask::CopyName(xName));
    if (xy.xCopy < 0) {
        zrmask::ShowMaskError(SavedCopyMissing(xName), parent);
        return 0;
    }
    xy.yCopy = zrmask::ExactColumn(*m_db, zrmask::CopyName(yName));
    if (xy.yCopy < 0) {
        zrmask::ShowMaskError(SavedCopyMissing(yName), parent);
        return 0;
    }
    // Only the two coordinate columns are written, so only their protection is asked about.
    if (zrtool::RefuseProtectedColumns(*m_db, {xy.x, xy.y}, parent))
        return 0;
    ZrBulkChange bulk(*m_db);
    for (int i = 0, lines = m_db->GetLineCount(); i < lines; ++i) {
        if (ZrLine* line = m_db->GetLine(i)) {
            // The copies are read and not removed, so the restore can be repeated.
            line->CopyChannelDataAndInfo(xy.xCopy, xy.x);
            line->CopyChannelDataAndInfo(xy.yCopy, xy.y);
        }
    }
    return 1;
}

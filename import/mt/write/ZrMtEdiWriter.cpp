/*
 * Writes a list of EDI files as one new line of the database, one row per usable file, inside a
 * checkpoint. Write reads the first site, lets MtEdiRun make the columns from it, then reads,
 * widens and writes file by file. MtEdiLayout carries the column indexes from MtEdiRun to
 * MtEdiWriteRow, and they hold only until the next Declare, which reads them again. Once the run
 * exists, each way out of Write passes through Back, which restores the database, or Done, which
 * keeps the changes.
 */
#include "import/mt/write/ZrMtEdiWriter.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

#include "import/ZrFrequencyDecimals.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace zr::mt {

const std::array<MtEdiNameInfo, kMtEdiNameCount>& MtEdiNames()
{
    static const std::array<MtEdiNameInfo, kMtEdiNameCount> names = {{
        {"ResXY", "XY Apparent Resistivity(ohm.m)"},
        {"ResXYMax", "XY Apparent Resistivity Maximum"},
        {"ResXYMin", "XY Apparent Resistivity Minimum"},
        {"PhaseXY", "XY Phase(deg)"},
        {"PhaseXYMax", "XY Phase Maximum"},
        {"PhaseXYMin", "XY Phase Minimum"},
        {"ResYX", "YX Apparent Resistivity(ohm.m)"},
        {"ResYXMax", "YX Apparent Resistivity Maximum"},
        {"ResYXMin", "YX Apparent Resistivity Minimum"},
        {"PhaseYX", "YX Phase(deg)"},
        {"PhaseYXMax", "YX Phase Maximum"},
        {"PhaseYXMin", "YX Phase Minimum"},
        {"ZXXReal", "ZXX Real Part"},
        {"ZXXImag", "ZXX Imaginary Part"},
        {"ZXXError", "ZXX Variance"},
        {"ZXYReal", "ZXY Real Part"},
        {"ZXYImag", "ZXY Imaginary Part"},
        {"ZXYError", "ZXY Variance"},
        {"ZYXReal", "ZYX Real Part"},
        {"ZYXImag", "ZYX Imaginary Part"},
        {"ZYXError", "ZYX Variance"},
        {"ZYYReal", "ZYY Real Part"},
        {"ZYYImag", "ZYY Imaginary Part"},
        {"ZYYError", "ZYY Variance"},
        {"TXReal", "TX Real Part"},
        {"TXImag", "TX Imaginary Part"},
        {"TXError", "TX Variance"},
        {"TYReal", "TY Real Part"},
        {"TYImag", "TY Imaginary Part"},
        {"TYError", "TY Variance"},
    }};
    return names;
}

std::vector<MtEdiGroup> MtEdiGroups(MtEdiDataType type)
{
    // Each group is a run of consecutive MtEdiName values: {kResXY, 6} covers 0 to 5 and {kResYX,
    // 6} covers 6 to 11. Resistivity and phase have no presence flags of their own, so they follow
    // the ZXY and ZYX flags.
    if (type == MtEdiDataType::ResistivityPhase)
        return {{kResXY, 6, kCompZXY}, {kResYX, 6, kCompZYX}};
    return {{kZXXReal, 3, kCompZXX}, {kZXYReal, 3, kCompZXY}, {kZYXReal, 3, kCompZYX},
            {kZYYReal, 3, kCompZYY}, {kTXReal, 3, kCompTX},   {kTYReal, 3, kCompTY}};
}

MtEdiColumns::MtEdiColumns()
{
    for (int i = 0; i < kMtEdiNameCount; ++i)
        arrays[size_t(i)] = QString::fromLatin1(MtEdiNames()[size_t(i)].defaultName);
}

QString MtEdiFileTitle(const QString& path)
{
    // With no separator both searches give -1, so the name starts at 0 and is the whole path. The
    // full stop is looked for after the folder is cut off, so one in a folder name is never taken
    // for the suffix.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.left(dot);
}

int MtEdiFrequencyDecimals(const std::vector<double>& frequencies)
{
    // Zero, negative and non-finite frequencies have no digits to show.
    double smallest = std::numeric_limits<double>::infinity();
    for (double f : frequencies)
        if (std::isfinite(f) && f > 0.0 && f < smallest)
            smallest = f;
    // With no usable frequency the value passed on is still infinity, so the promised result of 2
    // rests on how FourDigitDecimals treats it.
    return zr::FourDigitDecimals(smallest, kMaxFrequencyDecimals);
}

void MtEdiLineName(const QString& name, QString& type, QString& number)
{
    // The type is settled on the whole name before a letter is cut off. An empty name gives an
    // empty number by either branch.
    type = ProcessTools::GetLineStyle(name);
    const bool defined = type == QLatin1String("Defined");
    if (defined && !name.startsWith(u'D') && !name.startsWith(u'd'))
        number = name;
    else
        number = name.mid(1);
}

namespace {

// The caption of the progress display of each data type.
QString MtEdiProgressCaption(MtEdiDataType type)
{
    return type == MtEdiDataType::ResistivityPhase ? QStringLiteral("Import EDI File...")
                                                   : QStringLiteral("Import EDI File_Impedance...");
}

double MtEdiCell(const std::vector<double>& values, int k, int n)
{
    // The two upper limits differ: n is the site's frequency count, while the vector may be
    // shorter than that. With 3 frequencies in an array of 5 elements, k = 3 and k = 4 give the
    // null value.
    if (k >= n || k < 0 || size_t(k) >= values.size())
        return ZR_NULL_VALUE;
    const double v = values[size_t(k)];
    return std::isfinite(v) ? v : ZR_NULL_VALUE;
}

// The columns of one import and the element lists of its arrays.
struct MtEdiLayout {
    // In the order title, id, longitude, latitude, elevation; -1 means no such column.
    // MtEdiWriteRow and the coordinate pair at the end of Write rely on these positions.
    std::array<int, 5> scalars{-1, -1, -1, -1, -1};
    std::vector<int> frequency;
    std::array<std::vector<int>, kMtEdiNameCount> arrays;
    // By component: set once a group's arrays exist and never reset during the run.
    std::array<bool, kMtEdiComponentCount> created{};
    int elements = 0;  // N: elements of every array
};

// The state of one run, with the way back to the database as it was.
class MtEdiRun {
public:
    MtEdiRun(ZrDataBase& db, const MtEdiColumns& columns, MtEdiDataType type, int places)
        : m_db(db), m_columns(columns), m_groups(MtEdiGroups(type)), m_places(places),
          m_currentBefore(db.GetIndex())
    {
        // The checkpoint is taken here, so the run must be constructed before the first change to
        // the database. The current line is remembered in the initializer list for the same
        // reason: Write may set it to -1 soon after.
        m_db.SetCheckpoint();
        m_canUndo = m_db.HasCheckpoint();
    }

    MtEdiLayout& Layout() { return m_layout; }

    // A later site with smaller frequencies gets the frequency elements the
    // decimals its smallest one needs.
    void WidenDecimals(int places)
    {
        // Places only grow. A first site down to 100 Hz gives 2, a later one down to 0.0101 Hz
        // raises all elements to 5, and a third needing 3 changes nothing.
        if (places <= m_places)
            return;
        m_places = places;
        for (int element : m_layout.frequency)
            m_db.SetChannelDecimals(element, m_places);
    }
    const std::vector<MtEdiGroup>& Groups() const { return m_groups; }

    // Scalar columns; false with the reason in `error`.
    bool MakeScalars(QString& error)
    {
        // The same order as MtEdiLayout::scalars. The loop depends on it: the first two are text,
        // and positions 2 and 3, longitude and latitude, get format 11.
        const QString names[5] = {m_columns.fileName, m_columns.id, m_columns.longitude, m_columns.latitude,
                                  m_columns.elevation};
        for (int i = 0; i < 5; ++i) {
            const int index = m_db.AddChannel(names[i], i < 2 ? ZR_STYLE_TEXT : ZR_STYLE_NUMERIC, 0);
            if (index < 0) {
                error = QStringLiteral("The column \"%1\" could not be made: %2").arg(names[i], m_db.GetLastError());
                return false;
            }
            m_layout.scalars[size_t(i)] = index;
            if (i == 2 || i == 3)
                m_db.SetChannelFormat(index, 11);
        }
        return true;
    }

    // Makes every array hold `count` elements (never fewer than now) and
    // creates the groups the site has. False with the reason in `error`.
    bool Declare(int count, const std::array<bool, kMtEdiComponentCount>& has, QString& error)
    {
        // A site can get here only because it brings a new component. With 40 elements now and a
        // site of 25 frequencies, the new group is made with 40 like the others, and nothing is
        // cut.
        count = std::max(count, m_layout.elements);
        if (count <= 0)
            return true;  // nothing to hold yet: the arrays come with the first frequencies
        std::vector<int> list;
        if (!m_db.AddArrayChannel(m_columns.frequency, count, 0, list, true))
            return Refused(m_columns.frequency, error);
        // Set on the whole list each time, so that elements added by a widening show the same
        // places as the older ones.
        if (m_places > 2)
            for (int element : list)
                m_db.SetChannelDecimals(element, m_places);
        for (const MtEdiGroup& g : m_groups) {
            // Groups made earlier are declared again even when this site lacks them; otherwise
            // their arrays would stay shorter than the rest.
            if (!m_layout.created[size_t(g.component)] && !has[size_t(g.component)])
                continue;
            for (int j = g.first; j < g.first + g.count; ++j)
                if (!m_db.AddArrayChannel(m_columns.arrays[size_t(j)], count, 0, list, true))
                    return Refused(m_columns.arrays[size_t(j)], error);
            m_layout.created[size_t(g.component)] = true;
        }
        // Must be set before the lists are read again, because ReadList cuts each list to this
        // length.
        m_layout.elements = count;
        // New elements are placed beside their array, which moves the columns
        // after it: every index is read again by name.
        const QString scalarNames[5] = {m_columns.fileName, m_columns.id, m_columns.longitude, m_columns.latitude,
                                        m_columns.elevation};
        for (int i = 0; i < 5; ++i)
            m_layout.scalars[size_t(i)] = m_db.GetChannelIndex(scalarNames[i]);
        ReadList(m_columns.frequency, m_layout.frequency);
        for (const MtEdiGroup& g : m_groups) {
            for (int j = g.first; j < g.first + g.count; ++j) {
                if (m_layout.created[size_t(g.component)])
                    ReadList(m_columns.arrays[size_t(j)], m_layout.arrays[size_t(j)]);
                else
                    m_layout.arrays[size_t(j)].clear();
            }
        }
        return true;
    }

    // Does the site need wider arrays or a group not made yet?
    bool NeedsDeclaring(const MtEdiSite& site) const
    {
        // The cast cannot overflow, since MtEdiReadSite refuses sites above kMaxEdiFrequencies.
        // Only groups of the chosen data type count below, so a tipper in the file does not widen
        // a resistivity import.
        if (int(site.frequencies.size()) > m_layout.elements)
            return true;
        for (const MtEdiGroup& g : m_groups)
            if (site.has[size_t(g.component)] && !m_layout.created[size_t(g.component)])
                return true;
        return false;
    }

    // Back to the database as it was before the run.
    void Back(MtEdiImportResult& result, MtEdiImportResult::Outcome outcome, const QString& message)
    {
        // The order matters: the checkpoint holds the state to return to, so it is cleared only
        // after ResumeDB. The current line is then compared with the one remembered by the
        // constructor.
        m_db.ResumeDB();
        m_db.ClearCheckpoint();
        if (m_db.GetIndex() != m_currentBefore)
            m_db.SetIndex(m_currentBefore);
        result.outcome = outcome;
        result.message = message;
        if (!m_canUndo)
            result.message += QStringLiteral("\nThe changes made so far could not be undone: %1").arg(m_db.GetLastError());
        // What was read stays reported: the files left out and the notes.
        result.line = -1;
        result.rows = 0;
    }

    // Dropping the checkpoint without resuming is what keeps the imported line.
    void Done() { m_db.ClearCheckpoint(); }

private:
    bool Refused(const QString& name, QString& error) const
    {
        error = QStringLiteral("The array \"%1\" could not be made: %2").arg(name, m_db.GetLastError());
        return false;
    }
    void ReadList(const QString& name, std::vector<int>& list) const
    {
        // The database may report more elements under this name than the import uses; the extra
        // ones are left out of the list and so are never written.
        m_db.GetArChannelIndex(name, list);
        if (int(list.size()) > m_layout.elements)
            list.resize(size_t(m_layout.elements));
    }

    ZrDataBase& m_db;
    // Held by reference, so the names must outlive the run; in Write they belong to the caller.
    const MtEdiColumns& m_columns;
    std::vector<MtEdiGroup> m_groups;
    int m_places;
    int m_currentBefore;
    bool m_canUndo = false;
    MtEdiLayout m_layout;
};

// Reads one site; false (with the reason) when it cannot be used.
bool MtEdiReadSite(const MtEdiSiteReader& reader, const QString& path, MtEdiDataType type, MtEdiSite& site,
                   QString& why)
{
    // Starts from an empty site and empties it again on failure, because a reader set from outside
    // may have filled part of it. Write relies on this: a refused first file must count as a site
    // with no frequencies and no components.
    site = MtEdiSite{};
    if (!reader || !reader(path, type, site)) {
        site = MtEdiSite{};
        why = QStringLiteral("cannot be opened");
        return false;
    }
    if (site.frequencies.size() > size_t(kMaxEdiFrequencies)) {
        site = MtEdiSite{};
        why = QStringLiteral("holds more than %1 frequencies").arg(kMaxEdiFrequencies);
        return false;
    }
    return true;
}

void MtEdiWriteRow(ZrLine& line, int row, const MtEdiLayout& layout, const std::vector<MtEdiGroup>& groups,
                   const MtEdiSite& site, const QString& title)
{
    // A missing column gives a null pointer, and the cell is then skipped instead of failing the
    // row.
    const auto channel = [&line](int index) { return index < 0 ? nullptr : line.GetChannel(index); };
    if (ZrChannel* c = channel(layout.scalars[0]))
        c->SetData(row, title);
    if (ZrChannel* c = channel(layout.scalars[1]))
        c->SetData(row, site.siteId);
    // Same order as positions 2 to 4 of the scalars, hence the + 2 below.
    const double place[3] = {site.longitude, site.latitude, site.elevation};
    for (int i = 0; i < 3; ++i)
        if (ZrChannel* c = channel(layout.scalars[size_t(i) + 2]))
            c->SetValue(row, std::isfinite(place[i]) ? place[i] : ZR_NULL_VALUE);

    const int n = int(site.frequencies.size());
    // Runs over the elements of the array, not the frequencies of the site, so that elements past
    // the site's own count are written as null explicitly.
    for (size_t k = 0; k < layout.frequency.size(); ++k)
        if (ZrChannel* c = channel(layout.frequency[k]))
            c->SetValue(row, MtEdiCell(site.frequencies, int(k), n));
    for (const MtEdiGroup& g : groups) {
        // Cells of a component the site lacks are not written at all; they stay as AddRow made
        // them.
        if (!site.has[size_t(g.component)])
            continue;
        for (int j = g.first; j < g.first + g.count; ++j) {
            const std::vector<int>& list = layout.arrays[size_t(j)];
            for (size_t k = 0; k < list.size(); ++k)
                if (ZrChannel* c = channel(list[k]))
                    c->SetValue(row, MtEdiCell(site.values[size_t(j)], int(k), n));
        }
    }
}

} // namespace

ZrMtEdiWriter::ZrMtEdiWriter(ZrDataBase& db) : m_db(db) {}

MtEdiImportResult ZrMtEdiWriter::Write(const QStringList& files, const MtEdiColumns& columns, MtEdiDataType type)
{
    MtEdiImportResult result;
    if (files.isEmpty()) {
        result.message = QStringLiteral("No file to import!");
        return result;
    }
    const MtEdiSiteReader reader = m_reader ? m_reader : EdiFileSiteReader();
    const auto leaveOut = [&result](const QString& path, const QString& why) {
        result.unreadable.append(QStringLiteral("%1 (%2)").arg(QFileInfo(path).fileName(), why));
    };

    // The first site decides the first layout and the first decimal places.
    MtEdiSite first;
    QString why;
    // When this read fails, `first` is empty and the import still goes on: Declare(0) makes no
    // arrays, and the first later site with frequencies brings them. The reason stays in `why`
    // until the loop reports it at i = 0.
    const bool firstRead = MtEdiReadSite(reader, files.front(), type, first, why);
    const int places = MtEdiFrequencyDecimals(first.frequencies);

    MtEdiRun run(m_db, columns, type, places);
    if (m_db.IsEmptyDb()) {
        // The placeholder line of an empty database gives way to the import.
        m_db.SetIndex(-1);
        // No line is current by now, so the one deleted is not the current line. If the import
        // fails later, Back sets the remembered index again.
        if (m_db.GetLineCount() > 0)
            m_db.DeleteLine(0, 1);
    }
    QString error;
    // Done before the begin callbacks, so that a refused column name ends as StayOpen with the
    // dialog still showing and no progress display opened.
    if (!run.MakeScalars(error) || !run.Declare(int(first.frequencies.size()), first.has, error)) {
        run.Back(result, MtEdiImportResult::StayOpen, error);
        return result;
    }

    if (m_begins)
        m_begins();
    if (m_progress.begin)
        m_progress.begin(MtEdiProgressCaption(type), 500);
    // Has to be called by hand on every way out from here on; the failing ones call it before
    // Back, so the progress display closes before the database is restored.
    const auto end = [this] {
        if (m_progress.end)
            m_progress.end();
    };

    const int lineIndex = m_db.AddLine(0, QString(), QString());
    ZrLine* line = lineIndex < 0 ? nullptr : m_db.GetLine(lineIndex);
    if (!line) {
        end();
        run.Back(result, MtEdiImportResult::Failed,
                 QStringLiteral("The line could not be added: %1").arg(m_db.GetLastError()));
        return result;
    }
    QString lineType, lineNumber;
    MtEdiLineName(columns.lineName, lineType, lineNumber);
    m_db.SetLineFullName(lineIndex, lineType, lineNumber);

    const qsizetype count = files.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString& path = files[i];
        MtEdiSite other;
        const MtEdiSite* site = &first;
        bool usable = firstRead;
        // The first file was read before the layout was made, so the loop takes that site instead
        // of reading the file twice.
        if (i > 0) {
            usable = MtEdiReadSite(reader, path, type, other, why);
            site = &other;
        }
        if (!usable) {
            leaveOut(path, why);
        } else {
            // Comes before AddRow and before the decimals are widened, because both the row and
            // WidenDecimals use the indexes that Declare reads again. For example, 40 elements and
            // a site of 60 frequencies: all arrays go to 60, the lists are reread, then the row is
            // written.
            if (run.NeedsDeclaring(*site) && !run.Declare(int(site->frequencies.size()), site->has, error)) {
                end();
                run.Back(result, MtEdiImportResult::Failed, error);
                return result;
            }
            run.WidenDecimals(MtEdiFrequencyDecimals(site->frequencies));
            const int row = line->AddRow();
            if (row < 0) {
                end();
                run.Back(result, MtEdiImportResult::Failed,
                         QStringLiteral("A row could not be added: %1").arg(m_db.GetLastError()));
                return result;
            }
            MtEdiWriteRow(*line, row, run.Layout(), run.Groups(), *site, MtEdiFileTitle(path));
            ++result.rows;
            for (const QString& note : site->notes)
                result.notes.append(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), note));
        }
        if (i == 0)
            first = MtEdiSite{};  // read once; not needed any more
        // Files left out count as steps too, so the progress reaches `count`. A cancel reported
        // after the last file still undoes the whole import.
        if (m_progress.step && !m_progress.step(i + 1, count)) {
            end();
            run.Back(result, MtEdiImportResult::Cancelled, QStringLiteral("The import was cancelled."));
            return result;
        }
    }

    // Reached when every file was left out. Without this check an empty line would remain in the
    // database.
    if (result.rows == 0) {
        end();
        run.Back(result, MtEdiImportResult::Failed, QStringLiteral("None of the files could be read."));
        return result;
    }
    m_db.ReplaceChannelBlockData();
    m_db.SetIndex(lineIndex);
    // The positions are read from the layout only now, since each Declare may have moved the
    // columns. Longitude goes first, then latitude.
    m_db.AdoptNamedCoordinatePair({run.Layout().scalars[2], run.Layout().scalars[3]});
    end();
    run.Done();
    m_db.SaveTempIndex();
    result.outcome = MtEdiImportResult::Written;
    result.line = lineIndex;
    return result;
}

} // namespace zr::mt

/*
 * Turns a set of stations that is already read into columns and rows of the database. Write first
 * checks the names and the set, then takes a checkpoint, declares the columns, looks up their
 * indices again, adds the line and fills one row per station. The order matters: column indices
 * are only final once the last column is declared, and channel pointers are fetched from the new
 * line after that. Every failure or cancel after the checkpoint leaves through one lambda that
 * restores the database, while success drops the checkpoint at the end.
 */
#include "import/eh4/ZrEh4ImportWriter.h"

#include <cmath>

#include "import/ZrFrequencyDecimals.h"
#include "import/eh4/ZrEh4StationReader.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace {

// Past this many places a frequency is shown in exponent form anyway.
constexpr int kEh4MaxFrequencyDecimals = 12;

const QString& Eh4CancelText()
{
    static const QString text = QStringLiteral("The import was cancelled; the database is as it was before.");
    return text;
}

// The station's list of array quantity q for the data type.
const std::vector<double>& Eh4Quantity(const Eh4Station& s, int dataType, int q)
{
    static const std::vector<double> Eh4Station::* const res[] = {&Eh4Station::resXY, &Eh4Station::phaseXY,
                                                                  &Eh4Station::resYX, &Eh4Station::phaseYX};
    static const std::vector<double> Eh4Station::* const imp[] = {
        &Eh4Station::zxxRe, &Eh4Station::zxxIm, &Eh4Station::zxyRe, &Eh4Station::zxyIm,
        &Eh4Station::zyxRe, &Eh4Station::zyxIm, &Eh4Station::zyyRe, &Eh4Station::zyyIm};
    return s.*(dataType == ZrEh4ImportWriter::kResistivityPhase ? res[q] : imp[q]);
}

} // namespace

int ZrEh4ImportWriter::FrequencyDecimals(double smallest)
{
    return zr::FourDigitDecimals(smallest, kEh4MaxFrequencyDecimals);
}

void ZrEh4ImportWriter::SplitLineName(const QString& name, QString& type, QString& number)
{
    // "Defined" is also the answer for a name of no known type, so the first letter decides: "D5"
    // gives number "5", while "75" stays whole instead of losing its 7.
    type = ProcessTools::GetLineStyle(name);
    if (type == QStringLiteral("Defined") && !name.startsWith(u'D') && !name.startsWith(u'd'))
        number = name;
    else
        number = name.mid(1);
}

Eh4ImportResult ZrEh4ImportWriter::Write(const Eh4StationReader& set, int dataType, const Eh4ImportNames& names)
{
    Eh4ImportResult result;
    // An unknown data type gets -1 and is refused here, before the checkpoint, with the default
    // outcome StayOpen.
    const int arrayCount = dataType == kResistivityPhase ? 4 : dataType == kImpedance ? 8 : -1;
    if (arrayCount < 0 || names.arrays.size() != arrayCount) {
        result.message = QStringLiteral("The column names of the data type are incomplete.");
        return result;
    }
    const auto& stations = set.Stations();
    const int n = set.GetFrequencyCount();
    if (stations.empty() || n <= 0) {
        result.message = QStringLiteral("No station with impedance data was found; nothing was imported.");
        return result;
    }

    // From here on every way out that changed something goes back to this state.
    const int currentBefore = m_db.GetIndex();
    m_db.SetCheckpoint();
    // Kept in a variable because the lambda below clears the checkpoint before it builds its
    // message.
    const bool canUndo = m_db.HasCheckpoint();
    bool progressShown = false;
    // The shared way out: it restores the data, drops the checkpoint, selects the earlier line
    // again and closes the progress display only if it was opened. It also resets line and rows,
    // so a caller never sees the index of a line that was rolled back.
    const auto back = [&](Eh4ImportResult::Outcome outcome, const QString& message) {
        m_db.ResumeDB();
        m_db.ClearCheckpoint();
        if (m_db.GetIndex() != currentBefore)
            m_db.SetIndex(currentBefore);
        if (progressShown && m_progress.end)
            m_progress.end();
        result.outcome = outcome;
        result.message = message;
        if (!canUndo)
            result.message +=
                QStringLiteral("\nThe changes made so far could not be undone: %1").arg(m_db.GetLastError());
        result.line = -1;
        result.rows = 0;
        return result;
    };
    const auto channelFailed = [&](const QString& name) {
        QString why = m_db.GetLastError();
        return back(Eh4ImportResult::StayOpen,
                    QStringLiteral("The column %1 cannot be added; nothing was imported.").arg(name) +
                        (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
    };

    // A database that counts as empty can still hold a line; it is removed so that it does not
    // stay beside the imported one. This happens after the checkpoint, so a failed import brings
    // it back.
    if (m_db.IsEmptyDb() && m_db.GetLineCount() > 0)
        m_db.DeleteLine(0, 1);

    int idColumn = m_db.AddChannel(names.id, 1, 0);
    if (idColumn < 0)
        return channelFailed(names.id);
    int coord[3];
    const QString* coordNames[3] = {&names.x, &names.y, &names.elevation};
    for (int c = 0; c < 3; ++c) {
        coord[c] = m_db.AddChannel(*coordNames[c], 0, 0);
        if (coord[c] < 0)
            return channelFailed(*coordNames[c]);
    }
    // Declaring an array that exists keeps all of its elements, also those
    // past n that earlier imports filled: nothing already written is lost.
    std::vector<int> freqElements;
    if (!m_db.AddArrayChannel(names.frequency, n, 0, freqElements, true) || int(freqElements.size()) != n)
        return channelFailed(names.frequency);
    // The smallest frequency that has digits to show (the list is ascending;
    // a zero or negative one may lead it).
    double smallest = 0.0;
    for (double f : set.Frequencies())
        if (std::isfinite(f) && f > 0.0) {
            smallest = f;
            break;
        }
    // Without a positive frequency smallest is still 0, which gives 2 places, and the columns keep
    // the decimals they have.
    const int decimals = FrequencyDecimals(smallest);
    if (decimals > 2)
        for (int e : freqElements)
            m_db.SetChannelDecimals(e, decimals);
    std::vector<std::vector<int>> arrays(static_cast<size_t>(arrayCount));
    for (int q = 0; q < arrayCount; ++q) {
        if (!m_db.AddArrayChannel(names.arrays[q], n, 0, arrays[size_t(q)], true) ||
            int(arrays[size_t(q)].size()) != n)
            return channelFailed(names.arrays[q]);
    }

    // Growing an array that already exists inserts its new elements after its
    // last member, which moves every column behind it: the indices are taken
    // again once all columns are in place.
    const auto resolveArray = [&](const QString& label, std::vector<int>& elements) {
        m_db.GetArChannelIndex(label, elements);
        if (int(elements.size()) < n)
            return false;
        // An array from an earlier import may be longer: with 10 elements and n = 6 only the first
        // 6 are used, and the other 4 get no value in the new rows.
        elements.resize(size_t(n));
        return true;
    };
    // For example, an array in columns 4 to 8 that grows from 5 to 8 elements pushes the column at
    // 9 to 12, so an index stored earlier would now point into the array.
    idColumn = m_db.GetChannelIndex(names.id);
    for (int c = 0; c < 3; ++c)
        coord[c] = m_db.GetChannelIndex(*coordNames[c]);
    bool resolved = idColumn >= 0 && coord[0] >= 0 && coord[1] >= 0 && coord[2] >= 0 &&
                    resolveArray(names.frequency, freqElements);
    for (int q = 0; q < arrayCount && resolved; ++q)
        resolved = resolveArray(names.arrays[q], arrays[size_t(q)]);
    if (!resolved)
        return back(Eh4ImportResult::StayOpen, QStringLiteral("The columns of the import cannot be found again; "
                                                              "nothing was imported."));

    if (m_progress.begin)
        m_progress.begin(dataType == kResistivityPhase ? QStringLiteral("Import EH4 File...")
                                                       : QStringLiteral("Import EH4 File_Impedance..."),
                         500);
    // Set only now, so that a column failure above does not end a display that never began.
    progressShown = true;

    // No column is added from here on, so the indices resolved above stay valid for the rows.
    const int lineIndex = m_db.AddLine(0, QString(), QString());
    ZrLine* line = lineIndex >= 0 ? m_db.GetLine(lineIndex) : nullptr;
    if (!line)
        return back(Eh4ImportResult::Failed, QStringLiteral("The new line cannot be added; nothing was imported.\n") +
                                                 m_db.GetLastError());
    QString type, number;
    SplitLineName(names.line, type, number);
    m_db.SetLineFullName(lineIndex, type, number);

    ZrChannel* idChannel = line->GetChannel(idColumn);
    ZrChannel* coordChannels[3] = {line->GetChannel(coord[0]), line->GetChannel(coord[1]),
                                   line->GetChannel(coord[2])};
    std::vector<ZrChannel*> freqChannels;
    std::vector<std::vector<ZrChannel*>> quantityChannels(static_cast<size_t>(arrayCount));
    // All channels are checked once before the first row, so the loops below use the pointers
    // without testing them.
    bool channelsOk = idChannel && coordChannels[0] && coordChannels[1] && coordChannels[2];
    for (int e : freqElements) {
        freqChannels.push_back(line->GetChannel(e));
        channelsOk = channelsOk && freqChannels.back();
    }
    for (int q = 0; q < arrayCount; ++q)
        for (int e : arrays[size_t(q)]) {
            quantityChannels[size_t(q)].push_back(line->GetChannel(e));
            channelsOk = channelsOk && quantityChannels[size_t(q)].back();
        }
    if (!channelsOk)
        return back(Eh4ImportResult::Failed, QStringLiteral("The new line cannot be written; nothing was imported."));

    const long long total = static_cast<long long>(stations.size());
    for (size_t j = 0; j < stations.size(); ++j) {
        const Eh4Station& s = stations[j];
        const int row = line->AddRow();
        if (row < 0)
            return back(Eh4ImportResult::Failed,
                        QStringLiteral("A row cannot be added to the new line; nothing was imported.\n") +
                            m_db.GetLastError());
        idChannel->SetData(row, s.name);
        coordChannels[0]->SetValue(row, s.x);
        coordChannels[1]->SetValue(row, s.y);
        coordChannels[2]->SetValue(row, s.elevation);
        // A station repeating a frequency writes the same element again: the later pair stays.
        for (int p = 0; p < s.PairCount(); ++p) {
            // Maps the station's own pair p to element k of the union: with frequencies 1, 10 and
            // 100 in the set, a station holding 10 and 100 writes elements 1 and 2 and leaves
            // element 0 unset.
            const int k = set.FindFrequency(s.frequency[size_t(p)]);
            if (k < 0)
                continue;
            freqChannels[size_t(k)]->SetValue(row, s.frequency[size_t(p)]);
            for (int q = 0; q < arrayCount; ++q)
                quantityChannels[size_t(q)][size_t(k)]->SetValue(row, Eh4Quantity(s, dataType, q)[size_t(p)]);
        }
        // Asked after the row is written, so the count starts at 1; a false answer undoes the
        // whole line, even at the last station.
        if (m_progress.step && !m_progress.step(static_cast<long long>(j) + 1, total))
            return back(Eh4ImportResult::Cancelled, Eh4CancelText());
    }

    m_db.ReplaceChannelBlockData();
    m_db.SetIndex(lineIndex);
    m_db.AdoptNamedCoordinatePair({coord[0], coord[1]});
    // The import is final from here: with the checkpoint gone there is nothing to go back to, so
    // no step that can still fail through the lambda may follow.
    m_db.ClearCheckpoint();
    m_db.SaveTempIndex();
    if (m_progress.end)
        m_progress.end();
    result.outcome = Eh4ImportResult::Written;
    result.line = lineIndex;
    result.rows = static_cast<int>(stations.size());
    return result;
}

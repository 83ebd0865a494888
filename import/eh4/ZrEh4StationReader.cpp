#include "import/eh4/ZrEh4StationReader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/ui/ZrUiSeams.h"

namespace {

// Both files are read in lines of at most this many characters.
constexpr qint64 kEh4LineLimit = 2047;
// Paths listed in the message about unreadable impedance files; the rest are counted.
constexpr int kEh4ListedPathLimit = 30;

// Reads the trimmed, non-empty lines of a text file. A line longer than the
// limit is cut there and the rest of it skipped, so that one huge line costs
// no more memory than a short one.
class Eh4LineSource {
public:
    explicit Eh4LineSource(const QString& path) : m_file(path) {}
    // Only plain files: opening a pipe waits for a writer, and a device under
    // a station's name could be read forever.
    bool Open()
    {
        if (!QFileInfo(m_file.fileName()).isFile() || !m_file.open(QIODevice::ReadOnly))
            return false;
        if (m_file.isSequential()) {
            m_file.close();
            return false;
        }
        return true;
    }

    bool Next(QByteArray& line)
    {
        for (;;) {
            char buf[kEh4LineLimit + 1];
            const qint64 n = m_file.readLine(buf, sizeof buf);
            if (n <= 0)
                return false;
            if (buf[n - 1] != '\n' && n == kEh4LineLimit)
                SkipRestOfLine();
            line = QByteArray(buf, static_cast<qsizetype>(n)).trimmed();
            if (!line.isEmpty())
                return true;
        }
    }

private:
    void SkipRestOfLine()
    {
        char buf[4096];
        for (;;) {
            const qint64 n = m_file.readLine(buf, sizeof buf);
            if (n <= 0 || buf[n - 1] == '\n')
                return;
        }
    }

    QFile m_file;
};

// A finite number, or the null value.
double Eh4Finite(double v) { return std::isfinite(v) ? v : kEh4NullValue; }

// The leading decimal number of a text ("12.5m" gives 12.5); 0 when the text
// does not begin with one.
double Eh4LeadingNumber(QByteArrayView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto digit = [&](qsizetype k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (digit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (digit(i)) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        qsizetype k = i + 1;
        if (k < n && (text[k] == '+' || text[k] == '-'))
            ++k;
        if (digit(k)) {
            while (digit(k))
                ++k;
            i = k;
        }
    }
    bool ok = false;
    const double v = text.first(i).toByteArray().toDouble(&ok);
    // Only an exponent out of range fails here.
    return ok ? Eh4Finite(v) : kEh4NullValue;
}

// The numbers of an impedance row at their positions; a missing or
// unreadable one is the null value.
template <size_t N>
std::array<double, N> Eh4RowNumbers(const QByteArray& line)
{
    std::array<double, N> out;
    out.fill(kEh4NullValue);
    size_t k = 0;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (k < N && i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const qsizetype start = i;
        while (i < n && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i == start)
            break;
        bool ok = false;
        const double v = QByteArrayView(line).sliced(start, i - start).toDouble(&ok);
        out[k++] = ok ? Eh4Finite(v) : kEh4NullValue;
    }
    return out;
}

struct Eh4StationLine {
    QByteArray token;
    QByteArray rest; // the parameters, trimmed
};

// A station line: the token ends at the first space (a tab does not end
// it). A line without a space has an empty token and is all parameters.
Eh4StationLine Eh4SplitStationLine(const QByteArray& line)
{
    Eh4StationLine out;
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0) {
        out.rest = line;
    } else {
        out.token = line.first(blank);
        out.rest = line.sliced(blank + 1).trimmed();
    }
    return out;
}

// "RX=1 ry=2 RZ=3": the key is everything between the previous value and
// the "=", so a blank before the "=" makes the key unknown.
void Eh4ParseParameters(QByteArray rest, Eh4Station& station)
{
    while (!rest.isEmpty()) {
        const qsizetype eq = rest.indexOf('=');
        if (eq < 0)
            return;
        const QByteArray key = rest.first(eq);
        QByteArray remainder = rest.sliced(eq + 1).trimmed();
        const qsizetype blank = remainder.indexOf(' ');
        const QByteArray value = blank < 0 ? remainder : remainder.first(blank);
        rest = blank < 0 ? QByteArray() : remainder.sliced(blank + 1).trimmed();
        const double v = Eh4LeadingNumber(value);
        if (key.compare("RX", Qt::CaseInsensitive) == 0)
            station.x = v;
        else if (key.compare("RY", Qt::CaseInsensitive) == 0)
            station.y = v;
        else if (key.compare("RZ", Qt::CaseInsensitive) == 0)
            station.elevation = v;
    }
}

// Calls `each` for every station line of an index file (after its header).
template <typename F>
bool Eh4ForEachStationLine(const QString& indexPath, F&& each)
{
    Eh4LineSource source(indexPath);
    if (!source.Open())
        return false;
    QByteArray line;
    if (!source.Next(line))
        return true; // nothing, not even the header
    while (source.Next(line))
        each(Eh4SplitStationLine(line));
    return true;
}

bool Eh4Readable(const QString& path)
{
    return Eh4LineSource(path).Open();
}

// A token naming another folder ("x/../y", or with a backslash) would take the file from
// outside the survey folder: such a station has no impedance file.
bool Eh4TokenUsable(const QByteArray& token)
{
    return !token.contains('/') && !token.contains('\\');
}

} // namespace

QString Eh4StationReader::ImpedancePath(const QString& indexPath, const QString& token)
{
    const qsizetype sep = std::max(indexPath.lastIndexOf(u'\\'), indexPath.lastIndexOf(u'/'));
    return indexPath.left(sep + 1) + QStringLiteral("Z") + token;
}

bool Eh4StationReader::Read(const QString& indexPath)
{
    m_stations.clear();
    m_frequencies.clear();
    const bool opened = Eh4ForEachStationLine(indexPath, [&](const Eh4StationLine& sl) {
        const QString token = QString::fromLocal8Bit(sl.token);
        const QString path = ImpedancePath(indexPath, token);
        if (!Eh4TokenUsable(sl.token) || !QFileInfo::exists(path))
            return;
        Eh4Station station;
        station.name = QStringLiteral("Z") + token;
        if (!ReadImpedanceFile(path, station))
            return;
        if (!sl.rest.isEmpty())
            Eh4ParseParameters(sl.rest, station);
        m_stations.push_back(std::move(station));
    });
    if (!opened)
        return false;
    size_t total = 0;
    for (const Eh4Station& s : m_stations)
        total += s.frequency.size();
    m_frequencies.reserve(total);
    for (const Eh4Station& s : m_stations)
        m_frequencies.insert(m_frequencies.end(), s.frequency.begin(), s.frequency.end());
    // Exact equality: 0.5 and 0.50 are one value, 0.5 and 0.5000001 two.
    std::sort(m_frequencies.begin(), m_frequencies.end());
    m_frequencies.erase(std::unique(m_frequencies.begin(), m_frequencies.end()), m_frequencies.end());
    m_frequencies.shrink_to_fit();
    return true;
}

int Eh4StationReader::CountStations(const QString& indexPath, QStringList& unreadable)
{
    unreadable.clear();
    int count = 0;
    Eh4ForEachStationLine(indexPath, [&](const Eh4StationLine& sl) {
        const QString path = ImpedancePath(indexPath, QString::fromLocal8Bit(sl.token));
        if (!Eh4TokenUsable(sl.token) || !Eh4Readable(path))
            unreadable.append(path);
        if (count < std::numeric_limits<int>::max())
            ++count;
    });
    return count;
}

QString Eh4StationReader::UnreadableFilesMessage(const QStringList& unreadable)
{
    if (unreadable.isEmpty())
        return {};
    QString text = QStringLiteral("Not found EH4 impedance data file:\n");
    const int listed = std::min<int>(static_cast<int>(unreadable.size()), kEh4ListedPathLimit);
    for (int i = 0; i < listed; ++i)
        text += unreadable[i] + u'\n';
    if (unreadable.size() > listed)
        text += QStringLiteral("... and %1 more\n").arg(unreadable.size() - listed);
    return text;
}

int Eh4StationReader::CountStations(const QString& indexPath)
{
    QStringList unreadable;
    const int count = CountStations(indexPath, unreadable);
    if (!unreadable.isEmpty())
        zr::ZrMessageBox::Show(UnreadableFilesMessage(unreadable), QStringLiteral("EH4 Import"), QMessageBox::Ok,
                               QMessageBox::Warning, nullptr);
    return count;
}

bool Eh4StationReader::ReadImpedanceFile(const QString& path, Eh4Station& station)
{
    Eh4LineSource source(path);
    if (!source.Open())
        return false;
    const size_t before = station.frequency.size();
    QByteArray first, second;
    while (source.Next(first) && source.Next(second)) {
        const auto a = Eh4RowNumbers<7>(first);
        const auto b = Eh4RowNumbers<8>(second);
        // A pair without a readable frequency cannot be placed in the arrays.
        if (a[0] == kEh4NullValue)
            continue;
        const bool measured = a[2] != 0.0 || a[3] != 0.0 || a[5] != 0.0 || a[6] != 0.0 ||
                              std::any_of(b.begin(), b.end(), [](double v) { return v != 0.0; });
        if (!measured)
            continue;
        station.frequency.push_back(a[0]);
        station.resXY.push_back(a[2]);
        station.phaseXY.push_back(a[3]);
        station.resYX.push_back(a[5]);
        station.phaseYX.push_back(a[6]);
        station.zxxRe.push_back(b[0]);
        station.zxxIm.push_back(b[1]);
        station.zxyRe.push_back(b[2]);
        station.zxyIm.push_back(b[3]);
        station.zyxRe.push_back(b[4]);
        station.zyxIm.push_back(b[5]);
        station.zyyRe.push_back(b[6]);
        station.zyyIm.push_back(b[7]);
    }
    return station.frequency.size() > before;
}

int Eh4StationReader::FindFrequency(double frequency) const
{
    const auto it = std::lower_bound(m_frequencies.begin(), m_frequencies.end(), frequency);
    if (it == m_frequencies.end() || !(*it == frequency))
        return -1;
    return static_cast<int>(it - m_frequencies.begin());
}

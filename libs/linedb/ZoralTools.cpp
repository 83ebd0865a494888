/*
 * Finds or writes the default colour template, splits paths, tests files for UTF-8 and orders
 * names so that the numbers in them sort by value. GetDefaultTblColor prefers the template in the
 * program folder and otherwise falls back to a per-user copy made by WriteDefaultTblColor. The
 * four-argument path split builds on the three-argument one, and IsUTF8File relies on
 * IncompleteTail to cut its chunks between characters. The functions keep no state of their own;
 * the program folder comes from ProcessTools and must be set before the template is looked up
 * there.
 */
#include "libs/linedb/ZoralTools.h"

#include "libs/linedb/ProcessTools.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace zr_zoraltools {

// ASCII digits only: QChar::isDigit would also accept digits of other scripts, which the
// leading-zero step in StrCmpLogical does not handle.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Bytes at the end of `chunk` that start a UTF-8 sequence the chunk does not
// complete (0 when it ends on a whole character).
qsizetype IncompleteTail(const QByteArray& chunk)
{
    const qsizetype n = chunk.size();
    // A UTF-8 sequence has at most four bytes, so an unfinished one has at most three here. For a
    // chunk ending in E4 B8, B8 is a continuation byte; E4 at back = 2 needs 3 bytes, so 2 is
    // returned.
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(chunk[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // continuation byte: look further back
        int need = 1;
        if ((c & 0xE0) == 0xC0)
            need = 2;
        else if ((c & 0xF0) == 0xE0)
            need = 3;
        else if ((c & 0xF8) == 0xF0)
            need = 4;
        return need > back ? back : 0;
    }
    // Three continuation bytes at the end can only close a complete four-byte sequence or belong
    // to malformed text; neither needs holding back.
    return 0;
}

} // namespace zr_zoraltools


QString ZoralTools::GetDefaultTblColorName()
{
    return QStringLiteral("Default.tbl");
}

QString ZoralTools::GetDefaultTblColor()
{
    const QString name = GetDefaultTblColorName();
    if (!ProcessTools::m_strExePATH.isEmpty()) {
        const QString program = zr::WithTrailingSlash(ProcessTools::m_strExePATH) + QStringLiteral("tbl/") + name;
        if (QFileInfo::exists(program))
            return program;
    }
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/tbl/");
    const QString own = dir + name;
    if (!QFileInfo::exists(own) && QDir().mkpath(dir))
        WriteDefaultTblColor(own);
    return own;
}

bool ZoralTools::WriteDefaultTblColor(const QString& path)
{
    // Blue - cyan - green - yellow - red, lowest class first.
    static const int anchors[5][3] = {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
    constexpr int kColours = 32;
    QByteArray text = "{   red  green   blue  }\r\n";
    for (int i = 0; i < kColours; ++i) {
        const double t = static_cast<double>(i) / (kColours - 1) * 4.0;
        // t runs from 0 to 4. The last colour has t = 4, so the cap keeps it in segment 3 with f =
        // 1, exactly red, and keeps anchors[seg + 1] in range. Colour 8 has t = 1.032, lies in
        // segment 1 and becomes 0, 255, 247.
        const int seg = std::min(static_cast<int>(t), 3);
        const double f = t - seg;
        int rgb[3];
        for (int c = 0; c < 3; ++c)
            rgb[c] = static_cast<int>(std::lround(anchors[seg][c] + (anchors[seg + 1][c] - anchors[seg][c]) * f));
        text += zr::Format("%7d%7d%7d\r\n", rgb[0], rgb[1], rgb[2]).toLatin1();
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves an existing template untouched.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return false;
    return out.commit();
}

void ZoralTools::SplitPathCString(const QString& path, QString& folder, QString& name)
{
    const QString p = zr::NormalizeSeparators(path);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    // Without a separator slash is -1: left(0) gives an empty folder and mid(0) the whole name.
    folder = p.left(slash + 1);
    name = p.mid(slash + 1);
}

void ZoralTools::SplitPathCString(const QString& path, QString& folder, QString& name, QString& ext)
{
    SplitPathCString(path, folder, name);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place belongs to the name, so ".tbl" has no extension; "a.b.tbl" splits at
    // its last dot into "a.b" and ".tbl".
    if (dot > 0) {
        ext = name.mid(dot);
        name.truncate(dot);
    } else {
        ext.clear();
    }
}

bool ZoralTools::IsUTF8File(const QString& path)
{
    using namespace zr_zoraltools;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    QByteArray carry;
    while (!file.atEnd()) {
        QByteArray chunk = carry + file.read(kChunk);
        if (chunk.isEmpty())
            break;
        // At the end of the file nothing is held back, so a sequence cut off there fails the test
        // instead of being carried on.
        const qsizetype tail = file.atEnd() ? 0 : IncompleteTail(chunk);
        carry = chunk.right(tail);
        chunk.chop(tail);
        if (!zr::IsUtf8(chunk))
            return false;
    }
    return carry.isEmpty() || zr::IsUtf8(carry);
}

void ZoralTools::ConverUtf8ToGBK(QString& /*text*/)
{
}

QString ZoralTools::ConverUtf8ToGBK(const QByteArray& bytes)
{
    return zr::DecodeLocalText(bytes);
}

int ZoralTools::StrCmpLogical(const QString& a, const QString& b)
{
    using namespace zr_zoraltools;
    const qsizetype na = a.size(), nb = b.size();
    qsizetype i = 0, j = 0;
    int zeroTie = 0;
    while (i < na && j < nb) {
        const QChar ca = a[i], cb = b[j];
        if (IsDigit(ca) && IsDigit(cb)) {
            const qsizetype si = i, sj = j;
            while (i < na && IsDigit(a[i]))
                ++i;
            while (j < nb && IsDigit(b[j]))
                ++j;
            // Skip leading zeros, keeping at least one digit of each run.
            qsizetype za = si, zb = sj;
            while (za < i - 1 && a[za] == QLatin1Char('0'))
                ++za;
            while (zb < j - 1 && b[zb] == QLatin1Char('0'))
                ++zb;
            // Without leading zeros the longer run is the larger number, so runs of any length
            // compare with no conversion that could overflow: "007" against "10" is one digit
            // against two.
            const qsizetype la = i - za, lb = j - zb;
            if (la != lb)
                return la < lb ? -1 : 1;
            for (qsizetype k = 0; k < la; ++k)
                if (a[za + k] != b[zb + k])
                    return a[za + k] < b[zb + k] ? -1 : 1;
            // Only the first difference in leading zeros is kept, and it counts only when the
            // texts match to the end: "a01b2" still sorts after "a1b1", because 2 > 1.
            if (zeroTie == 0 && (za - si) != (zb - sj))
                zeroTie = (za - si) > (zb - sj) ? -1 : 1;
            continue;
        }
        const char16_t fa = ca.toCaseFolded().unicode();
        const char16_t fb = cb.toCaseFolded().unicode();
        if (fa != fb)
            return fa < fb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return zeroTie;
}

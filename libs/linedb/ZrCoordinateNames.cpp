// Coordinate columns told by their names, and the columns tools propose.
#include "libs/linedb/ZrDataBase.h"

#include "libs/linedb/storage/ZrLineStore.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>

namespace {

// The name pairs, most telling first: the x-like names of a pair, then its
// y-like names.
struct NamePair {
    std::array<QLatin1StringView, 2> x;
    std::array<QLatin1StringView, 2> y;
};

// Table order is precedence: a database holding both X/Y and Longitude/Latitude columns resolves
// to X/Y. A pair with a single spelling leaves its second slot empty, and the loops over these
// names must skip it.
constexpr NamePair kPairs[] = {
    {{QLatin1StringView("X"), QLatin1StringView()}, {QLatin1StringView("Y"), QLatin1StringView()}},
    {{QLatin1StringView("Easting"), QLatin1StringView()}, {QLatin1StringView("Northing"), QLatin1StringView()}},
    {{QLatin1StringView("Longitude"), QLatin1StringView("Lon")},
     {QLatin1StringView("Latitude"), QLatin1StringView("Lat")}},
};

bool NameIn(const QString& name, const std::array<QLatin1StringView, 2>& names)
{
    // Without the isEmpty test a column with an empty name would equal the unused slot and count
    // as a coordinate.
    for (QLatin1StringView n : names)
        if (!n.isEmpty() && name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Names of columns that place or index a reading rather than measure it.
bool IsPlaceOrIndexName(const QString& name)
{
    static const QLatin1StringView kNames[] = {
        QLatin1StringView("Z"),    QLatin1StringView("Elevation"), QLatin1StringView("Elev"),
        QLatin1StringView("Height"), QLatin1StringView("Altitude"), QLatin1StringView("Alt"),
        QLatin1StringView("Time"), QLatin1StringView("Date"),      QLatin1StringView("DateTime"),
        QLatin1StringView("Fid"),  QLatin1StringView("Fiducial"),  QLatin1StringView("Line"),
        QLatin1StringView("Station"), QLatin1StringView("ID"),
    };
    const QString n = name.trimmed();
    if (ZrDataBase::CoordinateNameAxis(n) != 0)
        return true;
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [&](QLatin1StringView k) { return n.compare(k, Qt::CaseInsensitive) == 0; });
}

} // namespace

// Gives 1 for an x-like name, 2 for a y-like one and 0 otherwise, ignoring case and outer blanks:
// " lat " is trimmed, fails the first two pairs, then matches the third pair's y names and gives
// 2.
int ZrDataBase::CoordinateNameAxis(const QString& name)
{
    const QString n = name.trimmed();
    for (const NamePair& p : kPairs) {
        if (NameIn(n, p.x))
            return 1;
        if (NameIn(n, p.y))
            return 2;
    }
    return 0;
}

// An empty `columns` means every column. On failure both outputs are -1, whatever the caller had
// in them.
bool ZrDataBase::FindNamedCoordinatePair(int& x, int& y, const std::vector<int>& columns) const
{
    auto l = lock();
    x = y = -1;
    std::vector<int> among = columns;
    if (among.empty()) {
        among.resize(m_columns.size());
        for (size_t i = 0; i < among.size(); ++i)
            among[i] = int(i);
    }
    // Spelling outranks position: with "Lon" in column 0 and "Longitude" in column 3 the result is
    // 3, because the outer loop runs over names.
    const auto numericNamed = [&](const std::array<QLatin1StringView, 2>& names) {
        // The names in their order of preference, each column in column order.
        for (QLatin1StringView n : names) {
            if (n.isEmpty())
                continue;
            for (int c : among) {
                const zrdb::ColumnDef* def = columnAt(c);
                if (def && def->style == ZR_STYLE_NUMERIC && def->name.trimmed().compare(n, Qt::CaseInsensitive) == 0)
                    return c;
            }
        }
        return -1;
    };
    for (const NamePair& p : kPairs) {
        const int cx = numericNamed(p.x);
        const int cy = numericNamed(p.y);
        // Both halves must come from the same pair, so X beside Northing is not accepted.
        if (cx >= 0 && cy >= 0 && cx != cy) {
            x = cx;
            y = cy;
            return true;
        }
    }
    return false;
}

bool ZrDataBase::AdoptNamedCoordinatePair(const std::vector<int>& columns)
{
    // The calls below take the lock again while it is held here, so it has to be re-entrant.
    auto l = lock();
    // Only a complete assignment blocks adoption; if just one axis is set, both are replaced.
    if (GetXIndex() >= 0 && GetYIndex() >= 0)
        return false;
    int x = -1, y = -1;
    if (!FindNamedCoordinatePair(x, y, columns))
        return false;
    SetXIndex(x);
    SetYIndex(y);
    return true;
}

void ZrDataBase::ProposedCoordinateColumns(int& x, int& y) const
{
    auto l = lock();
    x = GetXIndex();
    y = GetYIndex();
    if (x >= 0 && y >= 0 && x != y)
        return;
    if (FindNamedCoordinatePair(x, y))
        return;
    // Last resort is the first two numeric columns: styles text, numeric, numeric give x = 1, y =
    // 2. With a single numeric column y stays -1.
    x = y = -1;
    for (int c = 0; c < int(m_columns.size()) && y < 0; ++c) {
        if (m_columns[size_t(c)]->style != ZR_STYLE_NUMERIC)
            continue;
        (x < 0 ? x : y) = c;
    }
}

int ZrDataBase::ProposedValueColumn(int x, int y) const
{
    auto l = lock();
    const int cx = GetXIndex(), cy = GetYIndex(), cz = GetZIndex();
    int fallback = -1;
    for (int c = 0; c < int(m_columns.size()); ++c) {
        const zrdb::ColumnDef& def = *m_columns[size_t(c)];
        if (def.style != ZR_STYLE_NUMERIC || c == x || c == y)
            continue;
        // Remembered before the name test, so a column such as Elevation is still proposed when
        // nothing better follows. For X, Y, Elevation, Mag with x = 0 and y = 1 the fallback is 2,
        // but 3 is returned.
        if (fallback < 0)
            fallback = c;
        if (c == cx || c == cy || c == cz || IsPlaceOrIndexName(def.name))
            continue;
        return c;
    }
    return fallback;
}

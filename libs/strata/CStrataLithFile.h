#pragma once
// The lithology legend of a geological model (".lith"): the first line
// "ZRLITH_1.0", then one line "code,name,R,G,B" per stratum in code order.
// A lithology voxel colours code c + 1 with the colour of entry c, so the
// entries keep the file's order.
#include <QString>

#include <cstdint>
#include <vector>

namespace zr::strata {

struct StrataLithEntry {
    std::int32_t Code = 0;
    QString Name;
    // 0x00BBGGRR: red in the lowest byte.
    std::uint32_t Color = 0;
};

class CStrataLithFile {
public:
    // Reads a legend. Blanks and tabs around fields, CR LF line ends, a
    // byte-order mark, empty lines and the header's letter case are taken
    // as other editors leave them; a name may itself hold commas (the code
    // is the first field, the colour the last three). Numbers are read as
    // numbers ("3", "+3", "3.0"); a code or colour that is not a whole
    // number, a colour outside 0..255, a missing header or a line of fewer
    // than five fields makes the file unreadable: false, and the entries
    // held before stay as they were.
    bool LoadFile(const QString& path);

    const std::vector<StrataLithEntry>& Entries() const { return m_entries; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The line (1-based) that made the last LoadFile fail; 0 when the file
    // could not be opened or the last read succeeded.
    int FailedLine() const { return m_failedLine; }

private:
    std::vector<StrataLithEntry> m_entries;
    int m_failedLine = 0;
};

} // namespace zr::strata

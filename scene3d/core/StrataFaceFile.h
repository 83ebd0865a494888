#pragma once
// Stratigraphic interface files (".zrface"): named, coloured triangle lists
// with a unit normal at every vertex. The geological model writes them and
// the 3-D map's interface layer reads them.
#include <QString>

#include <cstdint>
#include <vector>

namespace zr::scene3d {

// One vertex as the file holds it: position, then the unit normal.
struct StrataVertex {
    double x = 0, y = 0, z = 0;
    double nx = 0, ny = 0, nz = 0;

    bool operator==(const StrataVertex&) const = default;
};
static_assert(sizeof(StrataVertex) == 48, "a vertex is read straight from the file's 48 bytes");

struct StrataInterface {
    QString name;
    std::uint32_t colour = 0; // COLORREF, red in the low byte
    // A triangle list: vertices 3t .. 3t + 2 make triangle t.
    std::vector<StrataVertex> vertices;

    bool operator==(const StrataInterface&) const = default;
};

enum class FaceFileRead {
    Ok,
    CannotOpen, // missing or unreadable: nothing changes
    NotFaceFile, // another header: nothing changes
    Damaged,    // a count or length beyond the bytes the file holds: nothing changes
};

// The whole file into `interfaces` (replaced only on Ok). Every count and
// length is checked against the bytes left before anything is allocated.
FaceFileRead ReadFaceInterfaces(const QString& path, std::vector<StrataInterface>& interfaces);
// Writes a ".zrface" file (through a temporary file renamed over the
// target). False, with `error`, when it could not be written.
bool WriteFaceFile(const QString& path, const std::vector<StrataInterface>& interfaces, QString* error = nullptr);
// "The stratigraphic interface file %s is damaged." in the program's language.
QString DamagedFaceFileMessage(const QString& path);

} // namespace zr::scene3d

#include "libs/raster/GridFile.h"
#include "platform/text/ZrLanguage.h"

namespace zr {

QString GridReadResult::Message() const
{
    if (status == GridReadStatus::Ok)
        return {};
    return IsEnglish() ? english : chinese;
}

GridFileType SniffGridFileType(const QString&) { return GridFileUnknown; }
GridFileType ClassifyGridFileStart(const char*, qsizetype) { return GridFileUnknown; }
bool ReadNativeGridHeader(QIODevice*, GridFileHeader&) { return false; }
bool ReadArcAsciiGridHeader(QIODevice*, GridFileHeader&) { return false; }
bool ReadEncomGridHeader(QIODevice*, GridFileHeader&) { return false; }
bool ReadSurfer7GridHeader(QIODevice*, GridFileHeader&) { return false; }
bool ReadSurferAsciiGridHeader(QIODevice*, GridFileHeader&) { return false; }
bool ReadSurfer6BinaryGridHeader(QIODevice*, GridFileHeader&) { return false; }

GridReadResult ReadGridFile(const QString&, GridRaster&, const GridReadOptions&)
{
    return {GridReadStatus::Unsupported, QStringLiteral("Unsupported Format!"), QStringLiteral("不支持的格式！")};
}

GridReadResult ReadGridFileHeader(const QString&, GridFileHeader&, GridFileType*)
{
    return {GridReadStatus::Unsupported, QStringLiteral("Unsupported Format!"), QStringLiteral("不支持的格式！")};
}

GridStatistics ComputeGridStatistics(std::span<const double>, double) { return {}; }

bool WriteNativeGrid(const QString&, const GridGeometry&, std::span<const double>, QString*) { return false; }

} // namespace zr

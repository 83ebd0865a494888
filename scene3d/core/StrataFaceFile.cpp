#include "scene3d/core/StrataFaceFile.h"

#include "platform/archive/AtomicFile.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"

#include <QByteArray>
#include <QFile>
#include <QLatin1String>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace zr::scene3d {

namespace {

static_assert(std::endian::native == std::endian::little, "the files are little-endian, read in the host's order");

constexpr qint64 kFaceHeaderBytes = 20;
constexpr qint64 kFaceVertexBytes = qint64(sizeof(StrataVertex));
const char kFaceTag[] = "ZRMODELFACE_1.0";

// Reads exactly n bytes; false on a short read.
bool ReadFaceBytes(QFile& file, void* to, qint64 n)
{
    char* at = static_cast<char*>(to);
    while (n > 0) {
        const qint64 got = file.read(at, n);
        if (got <= 0)
            return false;
        at += got;
        n -= got;
    }
    return true;
}

// A count the file states, accepted only when `bytesEach` times it still
// fits in what is left of the file.
bool ReadFaceCount(QFile& file, qint64 bytesEach, std::int32_t& count)
{
    if (!ReadFaceBytes(file, &count, 4) || count < 0)
        return false;
    const qint64 left = file.size() - file.pos();
    return bytesEach == 0 || qint64(count) <= left / bytesEach;
}

} // namespace

QString DamagedFaceFileMessage(const QString& path)
{
    return zr::IsEnglish() ? QStringLiteral("The stratigraphic interface file %1 is damaged.").arg(path)
                           : QStringLiteral("地层界面文件 %1 已损坏。").arg(path);
}

FaceFileRead ReadFaceInterfaces(const QString& path, std::vector<StrataInterface>& interfaces)
{
    // Unbuffered: the vertex arrays, nearly the whole file, go straight from
    // the file into their vectors; the few small fields cost a call each.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return FaceFileRead::CannotOpen;
    char header[kFaceHeaderBytes];
    if (!ReadFaceBytes(file, header, kFaceHeaderBytes) ||
        QLatin1String(header, 15).compare(QLatin1String(kFaceTag), Qt::CaseInsensitive) != 0)
        return FaceFileRead::NotFaceFile;

    // The smallest record is its three counts with no name and no vertices.
    std::int32_t count = 0;
    if (!ReadFaceCount(file, 12, count))
        return FaceFileRead::Damaged;
    std::vector<StrataInterface> read(static_cast<size_t>(count));
    for (StrataInterface& face : read) {
        std::int32_t nameLength = 0;
        if (!ReadFaceCount(file, 1, nameLength))
            return FaceFileRead::Damaged;
        QByteArray name(nameLength, Qt::Uninitialized);
        std::int32_t colour = 0;
        std::int32_t vertexCount = 0;
        if (!ReadFaceBytes(file, name.data(), nameLength) || !ReadFaceBytes(file, &colour, 4) ||
            !ReadFaceCount(file, kFaceVertexBytes, vertexCount))
            return FaceFileRead::Damaged;
        face.name = QString::fromLatin1(name);
        face.colour = std::uint32_t(colour);
        face.vertices.resize(size_t(vertexCount));
        if (!ReadFaceBytes(file, face.vertices.data(), qint64(vertexCount) * kFaceVertexBytes))
            return FaceFileRead::Damaged;
    }
    interfaces = std::move(read);
    return FaceFileRead::Ok;
}

bool WriteFaceFile(const QString& path, const std::vector<StrataInterface>& interfaces, QString* error)
{
    return zr::WriteFileAtomically(
        path,
        [&interfaces](CArchive& ar) {
            char header[kFaceHeaderBytes] = {};
            std::memcpy(header, kFaceTag, 15);
            ar.Write(header, kFaceHeaderBytes);
            ar << std::int32_t(interfaces.size());
            for (const StrataInterface& face : interfaces) {
                const QByteArray name = face.name.toLatin1();
                ar << std::int32_t(name.size());
                ar.Write(name.constData(), name.size());
                ar << std::int32_t(face.colour) << std::int32_t(face.vertices.size());
                // In pieces smaller than the archive's block, which pass through its buffer.
                const char* bytes = reinterpret_cast<const char*>(face.vertices.data());
                const qint64 size = qint64(face.vertices.size()) * kFaceVertexBytes;
                constexpr qint64 kPiece = qint64(256) << 10;
                for (qint64 at = 0; at < size; at += kPiece)
                    ar.Write(bytes + at, std::min(kPiece, size - at));
            }
        },
        error);
}

} // namespace zr::scene3d

#include "import/ZrImportTextReader.h"

struct ZrImportTextReader::Impl {};

ZrImportTextReader::ZrImportTextReader() = default;
ZrImportTextReader::~ZrImportTextReader() = default;
bool ZrImportTextReader::Open(const QString&, QString* error)
{
    if (error)
        *error = QStringLiteral("Text import is not available yet.");
    return false;
}
void ZrImportTextReader::Close() {}
bool ZrImportTextReader::IsOpen() const { return false; }
bool ZrImportTextReader::ReadLine(QString&) { return false; }
bool ZrImportTextReader::IsUtf8() const { return true; }
qint64 ZrImportTextReader::Position() const { return 0; }
qint64 ZrImportTextReader::Size() const { return 0; }

#include "import/ZrAsciiImportWriter.h"

ZrAsciiImportWriter::ZrAsciiImportWriter(ZrDataBase& db, unsigned& definedCounter)
    : m_db(db), m_definedCounter(definedCounter)
{
}

AsciiImportResult ZrAsciiImportWriter::Write(const AsciiImportSource&, const ColumnParamList&, int)
{
    AsciiImportResult result;
    result.message = QStringLiteral("No data was imported.");
    return result;
}

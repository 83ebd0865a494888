#include "import/batch/ZrBatchImportWriter.h"

ZrBatchImportWriter::ZrBatchImportWriter(ZrDataBase& db, unsigned& mergeCounter)
    : m_db(db), m_mergeCounter(mergeCounter)
{
}

BatchImportResult ZrBatchImportWriter::Write(const std::vector<BatchImportFile>&, const BatchImportSettings&,
                                             const ColumnParamList&, int, const BatchLineParams&, int)
{
    BatchImportResult result;
    result.message = QStringLiteral("No data was imported.");
    return result;
}

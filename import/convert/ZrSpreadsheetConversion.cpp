#include "import/convert/ZrSpreadsheetConversion.h"

#include <QFileInfo>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_minixml.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_api.h>

#include <mutex>
#include <string>
#include <vector>

#include "import/convert/ZrCLocale.h"
#include "import/convert/ZrConvertedText.h"

namespace zr::convert {

namespace {

void RegisterSheetDrivers()
{
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// Reader settings for this thread while a workbook is read: every row is
// data and every cell is text as stored. Earlier values come back after.
class SheetReaderSettings {
public:
    SheetReaderSettings()
    {
        for (const char* format : {"XLSX", "XLS", "ODS"}) {
            Set(std::string("OGR_") + format + "_HEADERS", "DISABLE");
            Set(std::string("OGR_") + format + "_FIELD_TYPES", "STRING");
        }
    }
    ~SheetReaderSettings()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            CPLSetThreadLocalConfigOption(it->first.c_str(), it->second.has ? it->second.value.c_str() : nullptr);
    }
    SheetReaderSettings(const SheetReaderSettings&) = delete;
    SheetReaderSettings& operator=(const SheetReaderSettings&) = delete;

private:
    struct Old {
        bool has = false;
        std::string value;
    };
    void Set(const std::string& key, const char* value)
    {
        Old old;
        if (const char* v = CPLGetThreadLocalConfigOption(key.c_str(), nullptr)) {
            old.has = true;
            old.value = v;
        }
        m_saved.emplace_back(key, old);
        CPLSetThreadLocalConfigOption(key.c_str(), value);
    }
    std::vector<std::pair<std::string, Old>> m_saved;
};

// Errors of the reader are collected for the message, not printed.
class QuietErrors {
public:
    QuietErrors()
    {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietErrors() { CPLPopErrorHandler(); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
    static QString Last() { return QString::fromUtf8(CPLGetLastErrorMsg()).trimmed(); }
};

struct DatasetCloser {
    void operator()(void* ds) const
    {
        if (ds)
            GDALClose(ds);
    }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct XmlFree {
    void operator()(CPLXMLNode* n) const { CPLDestroyXMLNode(n); }
};

// The name of the sheet an Office Open XML workbook was saved with as the
// active one; empty when the workbook does not say (the first sheet then).
QString ActiveSheetName(const std::string& path)
{
    const std::string part = "/vsizip/{" + path + "}/xl/workbook.xml";
    VSIStatBufL st;
    // The part is read whole: a workbook part of a sane size only.
    constexpr vsi_l_offset kMaxPart = 16u << 20;
    if (VSIStatL(part.c_str(), &st) != 0 || st.st_size <= 0 || vsi_l_offset(st.st_size) > kMaxPart)
        return {};
    GByte* bytes = nullptr;
    vsi_l_offset size = 0;
    if (!VSIIngestFile(nullptr, part.c_str(), &bytes, &size, GIntBig(kMaxPart)) || !bytes)
        return {};
    std::unique_ptr<CPLXMLNode, XmlFree> root(CPLParseXMLString(reinterpret_cast<const char*>(bytes)));
    VSIFree(bytes);
    if (!root)
        return {};
    const CPLXMLNode* book = CPLGetXMLNode(root.get(), "=workbook");
    if (!book)
        return {};
    const char* tab = CPLGetXMLValue(book, "bookViews.workbookView.activeTab", "0");
    bool ok = false;
    const long active = QString::fromLatin1(tab).toLong(&ok);
    if (!ok || active < 0)
        return {};
    const CPLXMLNode* sheets = CPLGetXMLNode(book, "sheets");
    long index = 0;
    for (const CPLXMLNode* n = sheets ? sheets->psChild : nullptr; n; n = n->psNext) {
        if (n->eType != CXT_Element || !EQUAL(n->pszValue, "sheet"))
            continue;
        if (index++ == active)
            return QString::fromUtf8(CPLGetXMLValue(n, "name", ""));
    }
    return {};
}

bool Fail(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return false;
}

} // namespace

bool ConvertSpreadsheetToText(const QString& source, const QString& target, QString* message)
{
    if (message)
        message->clear();
    const QFileInfo info(source);
    if (info.suffix().compare(QStringLiteral("xlsb"), Qt::CaseInsensitive) == 0)
        return Fail(message, QStringLiteral("The workbook %1 is a binary workbook (.xlsb), which is not supported. "
                                            "Save it as an .xlsx or .xls workbook and import it again.")
                                 .arg(source));
    if (!info.isFile() || !info.isReadable() || info.size() <= 0)
        return Fail(message, QStringLiteral("The workbook %1 cannot be opened.").arg(source));

    RegisterSheetDrivers();
    const ScopedCLocale cLocale;
    const SheetReaderSettings settings;
    const QuietErrors quiet;
    // An absolute path: the reader never takes it for one of its own
    // prefixed names.
    const std::string path = QFile::encodeName(info.absoluteFilePath()).toStdString();
    // The format is told by the content: a macro workbook (.xlsm) is an
    // Office Open XML workbook, and a workbook saved under another
    // spreadsheet extension still opens.
    const char* const drivers[] = {"XLSX", "XLS", "ODS", nullptr};
    Dataset ds(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (!ds) {
        QString text = QStringLiteral("The workbook %1 cannot be read: it is damaged or not a workbook.").arg(source);
        const QString why = QuietErrors::Last();
        if (!why.isEmpty())
            text += u'\n' + why;
        return Fail(message, text);
    }
    const int layers = GDALDatasetGetLayerCount(ds.get());
    if (layers <= 0)
        return Fail(message, QStringLiteral("The workbook %1 holds no sheet.").arg(source));

    OGRLayerH layer = GDALDatasetGetLayer(ds.get(), 0);
    const char* driver = GDALGetDriverShortName(GDALGetDatasetDriver(ds.get()));
    if (driver && EQUAL(driver, "XLSX")) {
        const QString active = ActiveSheetName(path);
        if (!active.isEmpty()) {
            for (int i = 0; i < layers; ++i) {
                OGRLayerH l = GDALDatasetGetLayer(ds.get(), i);
                if (l && QString::fromUtf8(OGR_L_GetName(l)) == active) {
                    layer = l;
                    break;
                }
            }
        }
    }
    if (!layer)
        return Fail(message, QStringLiteral("The workbook %1 holds no sheet.").arg(source));

    ConvertedTextFile out(target);
    if (!out.Open(message))
        return false;
    const int columns = OGR_FD_GetFieldCount(OGR_L_GetLayerDefn(layer));
    QStringList fields;
    OGR_L_ResetReading(layer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
        fields.clear();
        for (int i = 0; i < columns; ++i)
            fields.append(OGR_F_IsFieldSetAndNotNull(f, i) ? QString::fromUtf8(OGR_F_GetFieldAsString(f, i))
                                                           : QString());
        OGR_F_Destroy(f);
        if (!out.WriteRecord(fields))
            break;
    }
    return out.Commit(message);
}

} // namespace zr::convert

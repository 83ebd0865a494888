#include "import/convert/ZrSpreadsheetConversion.h"

#include <QFileInfo>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_minixml.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_api.h>

#include <freexl.h>


#include <algorithm>
#include <string>
#include <vector>

#include "import/convert/ZrBinaryWorkbookCheck.h"
#include "import/convert/ZrCLocale.h"
#include "import/convert/ZrConvertedText.h"
#include "platform/gdal/ZrGdal.h"

namespace zr::convert {

namespace {

// Reader settings for this thread while a workbook is read: every row is
// data and every cell is text as stored. Earlier values come back after.
class SheetReaderSettings {
public:
    SheetReaderSettings()
    {
        for (const char* format : {"XLSX", "XLS", "ODS"}) {
            m_config.Set(std::string("OGR_") + format + "_HEADERS", "DISABLE");
            m_config.Set(std::string("OGR_") + format + "_FIELD_TYPES", "STRING");
        }
    }

private:
    gdal::ThreadConfig m_config;
};

using QuietErrors = gdal::QuietErrors;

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

// A part of a zipped workbook, parsed; null when missing, too large or not XML.
std::unique_ptr<CPLXMLNode, XmlFree> ReadZipPart(const std::string& path, const char* part)
{
    const std::string name = "/vsizip/{" + path + "}/" + part;
    VSIStatBufL st;
    // The part is read whole: a part of a sane size only.
    constexpr vsi_l_offset kMaxPart = 16u << 20;
    if (VSIStatL(name.c_str(), &st) != 0 || st.st_size <= 0 || vsi_l_offset(st.st_size) > kMaxPart)
        return nullptr;
    GByte* bytes = nullptr;
    vsi_l_offset size = 0;
    if (!VSIIngestFile(nullptr, name.c_str(), &bytes, &size, GIntBig(kMaxPart)) || !bytes)
        return nullptr;
    std::unique_ptr<CPLXMLNode, XmlFree> root(CPLParseXMLString(reinterpret_cast<const char*>(bytes)));
    VSIFree(bytes);
    return root;
}

// The name of the sheet an Office Open XML workbook was saved with as the
// active one; empty when the workbook does not say (the first sheet then).
QString ActiveSheetName(const std::string& path)
{
    const auto root = ReadZipPart(path, "xl/workbook.xml");
    const CPLXMLNode* book = root ? CPLGetXMLNode(root.get(), "=workbook") : nullptr;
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

// The value of the first settings item named `item` under `node`. The
// settings nest a few levels; deeper trees are not searched.
const char* FindSettingsItem(const CPLXMLNode* node, const char* item, int depth = 0)
{
    if (depth > 32)
        return nullptr;
    for (const CPLXMLNode* n = node; n; n = n->psNext) {
        if (n->eType != CXT_Element)
            continue;
        if (EQUAL(n->pszValue, "config:config-item") && EQUAL(CPLGetXMLValue(n, "config:name", ""), item))
            return CPLGetXMLValue(n, nullptr, nullptr);
        if (const char* v = FindSettingsItem(n->psChild, item, depth + 1))
            return v;
    }
    return nullptr;
}

// The name of the sheet a spreadsheet document was saved with as the active
// one; empty when it does not say.
QString ActiveTableName(const std::string& path)
{
    const auto root = ReadZipPart(path, "settings.xml");
    const char* name = root ? FindSettingsItem(root.get(), "ActiveTable") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

bool Fail(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return false;
}

QString Damaged(const QString& source)
{
    return QStringLiteral("The workbook %1 cannot be read: it is damaged or not a workbook.").arg(source);
}

// Binary workbooks live in a compound file.
bool IsCompoundFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

struct XlsCloser {
    void operator()(const void* h) const { freexl_close(h); }
};
using XlsHandle = std::unique_ptr<const void, XlsCloser>;

// The active sheet of a binary workbook (.xls), once the sizes it declares
// are known to fit the file.
bool ConvertBinaryWorkbook(const QString& source, const std::string& path, const QString& target, QString* message,
                           const ConvertProgress& progress)
{
    // Larger binary workbooks do not exist: the format holds 65536 rows of
    // 256 columns.
    constexpr qint64 kLargest = qint64(1) << 30;
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly))
        return Fail(message, QStringLiteral("The workbook %1 cannot be opened.").arg(source));
    if (f.size() > kLargest)
        return Fail(message, Damaged(source));
    const QByteArray bytes = f.readAll();
    f.close();
    // A sparse sheet of a few million places is fine; beyond that, each
    // place must have at least a byte of the file behind it.
    const quint64 places = std::max<quint64>(quint64(1) << 22, quint64(bytes.size()) * 16);
    QString why;
    int active = 0;
    if (!CheckBinaryWorkbook(bytes, places, &why, &active))
        return Fail(message, Damaged(source) + u'\n' + why);

    const void* h = nullptr;
    const int rc = freexl_open(path.c_str(), &h);
    const XlsHandle book(h);
    unsigned sheets = 0;
    unsigned rows = 0;
    unsigned short columns = 0;
    if (rc != FREEXL_OK || freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        return Fail(message, Damaged(source));
    if (sheets == 0)
        return Fail(message, QStringLiteral("The workbook %1 holds no sheet.").arg(source));
    const unsigned short sheet = unsigned(active) < sheets ? static_cast<unsigned short>(active) : 0;
    if (freexl_select_active_worksheet(h, sheet) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK)
        return Fail(message, Damaged(source));

    ConvertedTextFile out(target);
    if (!out.Open(message))
        return false;
    QStringList fields;
    for (unsigned r = 0; r < rows; ++r) {
        fields.clear();
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v{};
            QString text;
            if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK) {
                switch (v.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = NumberText(v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (v.value.text_value)
                        text = QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    break;
                }
            }
            fields.append(text);
        }
        if (!out.WriteRecord(fields))
            break;
        if (progress && !progress(qint64(r) + 1, qint64(rows)))
            return Fail(message, ConversionCancelledText(source));
    }
    return out.Commit(message);
}

} // namespace

bool ConvertSpreadsheetToText(const QString& source, const QString& target, QString* message,
                              const ConvertProgress& progress)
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

    // An absolute path: the readers never take it for one of their own
    // prefixed names.
    const std::string path = QFile::encodeName(info.absoluteFilePath()).toStdString();
    // The format is told by the content, not the extension: a binary
    // workbook, else an Office Open XML workbook (.xlsx, and .xlsm, the same
    // container) or a spreadsheet document (.ods).
    if (IsCompoundFile(source))
        return ConvertBinaryWorkbook(source, path, target, message, progress);

    gdal::RegisterDrivers();
    const ScopedCLocale cLocale;
    const SheetReaderSettings settings;
    const QuietErrors quiet;
    const char* const drivers[] = {"XLSX", "ODS", nullptr};
    Dataset ds(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (!ds) {
        QString text = Damaged(source);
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
    if (driver && (EQUAL(driver, "XLSX") || EQUAL(driver, "ODS"))) {
        const QString active = EQUAL(driver, "XLSX") ? ActiveSheetName(path) : ActiveTableName(path);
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

    // The sheet is read from here on; a sheet that breaks off part way fails
    // the conversion rather than giving its first rows as the whole.
    CPLErrorReset();
    const int columns = OGR_FD_GetFieldCount(OGR_L_GetLayerDefn(layer));
    ConvertedTextFile out(target);
    if (!out.Open(message))
        return false;
    QStringList fields;
    // The sheet is in memory by now: counting its rows costs little.
    const qint64 rows = progress ? std::max<qint64>(OGR_L_GetFeatureCount(layer, TRUE), 0) : 0;
    qint64 done = 0;
    OGR_L_ResetReading(layer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
        fields.clear();
        for (int i = 0; i < columns; ++i)
            fields.append(OGR_F_IsFieldSetAndNotNull(f, i) ? QString::fromUtf8(OGR_F_GetFieldAsString(f, i))
                                                           : QString());
        OGR_F_Destroy(f);
        if (!out.WriteRecord(fields))
            break;
        ++done;
        if (progress && !progress(done, std::max(rows, done)))
            return Fail(message, ConversionCancelledText(source));
    }
    if (CPLGetLastErrorType() >= CE_Failure) {
        QString text = Damaged(source);
        const QString why = QuietErrors::Last();
        if (!why.isEmpty())
            text += u'\n' + why;
        return Fail(message, text);
    }
    return out.Commit(message);
}

} // namespace zr::convert

#pragma once
// Small workbooks written by the tests: Office Open XML workbooks put
// together cell by cell (so the stored text of every number is known), and
// workbooks written through the spreadsheet writers of the reader library.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_api.h>

#include <string>
#include <vector>

namespace zrsheettest {

// What every converted text begins with.
inline const QByteArray kBom = "\xEF\xBB\xBF";

inline bool PutZipPart(const QString& zip, const char* name, const QByteArray& text)
{
    const std::string p = "/vsizip/{" + QFile::encodeName(zip).toStdString() + "}/" + name;
    VSILFILE* f = VSIFOpenL(p.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = VSIFWriteL(text.constData(), 1, size_t(text.size()), f) == size_t(text.size());
    return VSIFCloseL(f) == 0 && ok;
}

struct Sheet {
    QByteArray name;
    // The <sheetData> children: <row> elements with their cells.
    QByteArray rows;
};

// Inline-string cell and number cell of a <row>.
inline QByteArray S(const char* ref, const char* text)
{
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}
inline QByteArray N(const char* ref, const char* stored)
{
    return QByteArray("<c r=\"") + ref + "\"><v>" + stored + "</v></c>";
}
inline QByteArray Row(int r, const QByteArray& cells)
{
    return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
}

// An Office Open XML workbook with these sheets; `activeTab` < 0 leaves the
// active sheet unsaid.
inline bool WriteXlsx(const QString& path, const std::vector<Sheet>& sheets, int activeTab = -1)
{
    QFile::remove(path);
    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    if (activeTab >= 0)
        book += "<bookViews><workbookView activeTab=\"" + QByteArray::number(activeTab) + "\"/></bookViews>";
    book += "<sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        book += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                n + ".xml\"/>";
    }
    types += "</Types>";
    book += "</sheets></workbook>";
    rels += "</Relationships>";
    bool ok = PutZipPart(path, "[Content_Types].xml", types);
    ok = ok && PutZipPart(path, "_rels/.rels",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                          "Id=\"rId1\" "
                          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    ok = ok && PutZipPart(path, "xl/workbook.xml", book);
    ok = ok && PutZipPart(path, "xl/_rels/workbook.xml.rels", rels);
    for (size_t i = 0; ok && i < sheets.size(); ++i) {
        const std::string name = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        ok = PutZipPart(path, name.c_str(),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                            sheets[i].rows + "</sheetData></worksheet>");
    }
    return ok;
}

// A workbook of one sheet written by the reader library's own writer
// ("XLSX" or "ODS"): a header row of `columns`, then `rows` of numbers.
inline bool WriteWithLibrary(const char* driverName, const QString& path, const QStringList& columns,
                             const std::vector<std::vector<double>>& rows)
{
    GDALAllRegister();
    QFile::remove(path);
    GDALDriverH driver = GDALGetDriverByName(driverName);
    if (!driver)
        return false;
    GDALDatasetH ds =
        GDALCreate(driver, QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    bool ok = true;
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "Survey", nullptr, wkbNone, nullptr);
    ok = layer != nullptr;
    for (const QString& c : columns) {
        if (!ok)
            break;
        OGRFieldDefnH f = OGR_Fld_Create(c.toUtf8().constData(), OFTReal);
        ok = OGR_L_CreateField(layer, f, TRUE) == OGRERR_NONE;
        OGR_Fld_Destroy(f);
    }
    for (const auto& row : rows) {
        if (!ok)
            break;
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        for (size_t i = 0; i < row.size(); ++i)
            OGR_F_SetFieldDouble(f, int(i), row[i]);
        ok = OGR_L_CreateFeature(layer, f) == OGRERR_NONE;
        OGR_F_Destroy(f);
    }
    GDALClose(ds);
    return ok;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace zrsheettest

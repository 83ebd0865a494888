/*
 * Builds spreadsheet files for tests in three ways. The XML-based workbooks are joined as strings
 * and stored part by part in a zip archive through GDAL's virtual file system; another writer
 * hands a table of numbers to a GDAL vector driver. The binary workbook is laid out byte by byte
 * in memory: cells become records, records form one stream, and the stream is cut into the sectors
 * of a compound file that is returned instead of saved. The functions that write to disk delete
 * the target first and report failure through their bool result. Names and cell texts enter the
 * XML as given, so callers pass text that is already valid markup.
 */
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

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zrsheettest {

// What every converted text begins with.
inline const QByteArray kBom = "\xEF\xBB\xBF";

// Adds one member to the archive, which comes into being with the first member written. The braces
// mark where the archive path ends, so the file may have an extension such as .xlsx that the zip
// handler would not recognise by itself.
inline bool PutZipPart(const QString& zip, const char* name, const QByteArray& text)
{
    const std::string p = "/vsizip/{" + QFile::encodeName(zip).toStdString() + "}/" + name;
    VSILFILE* f = VSIFOpenL(p.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = VSIFWriteL(text.constData(), 1, size_t(text.size()), f) == size_t(text.size());
    // The close stands first in the condition so that the handle is released after a short write
    // too; it also counts as a step that can fail, because the archive data may be finished there.
    return VSIFCloseL(f) == 0 && ok;
}

// One worksheet as raw XML pieces: the name lands inside an attribute, the rows between the
// sheetData tags, and neither is escaped on the way.
struct Sheet {
    QByteArray name;
    // The <sheetData> children: <row> elements with their cells.
    QByteArray rows;
};

// Inline-string cell and number cell of a <row>.
inline QByteArray S(const char* ref, const char* text)
{
    // An inline string keeps the text in the cell itself, so the package needs no shared string
    // part; xml:space keeps leading and trailing blanks from being dropped.
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}
// A cell without a type attribute holds a number. The digits are copied as given, so N("B2",
// "0.10") stores 0.10 with its last zero, which a conversion from double would lose.
inline QByteArray N(const char* ref, const char* stored)
{
    return QByteArray("<c r=\"") + ref + "\"><v>" + stored + "</v></c>";
}
// Row numbers count from 1 and have to agree with the references of the cells inside, as in Row(2,
// N("A2", "5")).
inline QByteArray Row(int r, const QByteArray& cells)
{
    return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
}

// An Office Open XML workbook with these sheets; `activeTab` < 0 leaves the
// active sheet unsaid.
inline bool WriteXlsx(const QString& path, const std::vector<Sheet>& sheets, int activeTab = -1)
{
    // Parts are added to whatever archive is already at the path, so an old file would mix its
    // members with the new ones.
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
    // The index counts from 0: activeTab 1 selects the second sheet of the vector.
    if (activeTab >= 0)
        book += "<bookViews><workbookView activeTab=\"" + QByteArray::number(activeTab) + "\"/></bookViews>";
    book += "<sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < sheets.size(); ++i) {
        // One number ties the documents together: for i = 1 the part is sheet2.xml, the sheetId 2
        // and the relationship rId2. The worksheet parts written further down use the same i + 1,
        // so a change of numbering has to be made in both loops.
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
    // From here each part is written only if those before it succeeded. After a failure the
    // incomplete archive stays on disk, and the false result is the sign not to read it.
    bool ok = PutZipPart(path, "[Content_Types].xml", types);
    ok = ok && PutZipPart(path, "_rels/.rels",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                          "Id=\"rId1\" "
                          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    ok = ok && PutZipPart(path, "xl/workbook.xml", book);
    // Targets in this part are relative to the xl folder, which is why they say
    // worksheets/sheet1.xml while the member itself is stored as xl/worksheets/sheet1.xml.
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

// A spreadsheet document with these tables, each given as its rows of
// cell texts; `activeTable` names the table it was saved with as the active
// one (unsaid when empty).
inline bool WriteOds(const QString& path, const std::vector<std::pair<QByteArray, std::vector<QByteArrayList>>>& tables,
                     const QByteArray& activeTable = {})
{
    QFile::remove(path);
    QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\"><office:body>"
        "<office:spreadsheet>";
    // Every cell is declared a string, even one that looks like a number, and rows may differ in
    // length because no column count is declared.
    for (const auto& [name, rows] : tables) {
        content += "<table:table table:name=\"" + name + "\">";
        for (const QByteArrayList& row : rows) {
            content += "<table:table-row>";
            for (const QByteArray& cell : row)
                content += "<table:table-cell office:value-type=\"string\"><text:p>" + cell +
                           "</text:p></table:table-cell>";
            content += "</table:table-row>";
        }
        content += "</table:table>";
    }
    content += "</office:spreadsheet></office:body></office:document-content>";
    // The mimetype member goes in first, the place the OpenDocument package format gives it.
    bool ok = PutZipPart(path, "mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    ok = ok && PutZipPart(path, "META-INF/manifest.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                          "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"><manifest:file-entry "
                          "manifest:full-path=\"/\" "
                          "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/><manifest:file-entry "
                          "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>");
    ok = ok && PutZipPart(path, "content.xml", content);
    // The settings part exists just to carry the active table. The name in it has to match a table
    // name from the content exactly as passed.
    if (ok && !activeTable.isEmpty()) {
        ok = PutZipPart(path, "settings.xml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-settings "
                        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                        "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><office:settings>"
                        "<config:config-item-set config:name=\"ooo:view-settings\"><config:config-item-map-indexed "
                        "config:name=\"Views\"><config:config-item-map-entry><config:config-item "
                        "config:name=\"ViewId\" config:type=\"string\">view1</config:config-item><config:config-item "
                        "config:name=\"ActiveTable\" config:type=\"string\">" +
                            activeTable +
                            "</config:config-item></config:config-item-map-entry></config:config-item-map-indexed>"
                            "</config:config-item-set></office:settings></office:document-settings>");
    }
    return ok;
}

// A workbook of one sheet written by the reader library's own writer
// ("XLSX" or "ODS"): a header row of `columns`, then `rows` of numbers.
inline bool WriteWithLibrary(const char* driverName, const QString& path, const QStringList& columns,
                             const std::vector<std::vector<double>>& rows)
{
    // Drivers have to be registered before the lookup by name below can find them.
    GDALAllRegister();
    QFile::remove(path);
    GDALDriverH driver = GDALGetDriverByName(driverName);
    // A null driver means this GDAL build has no support for the format, which the caller sees as
    // false.
    if (!driver)
        return false;
    // No raster size, no bands and an unknown pixel type ask for a dataset that holds vector
    // layers.
    GDALDatasetH ds =
        GDALCreate(driver, QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    bool ok = true;
    // The layer becomes the sheet "Survey". It has no geometry, so the columns are exactly the
    // fields created below.
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "Survey", nullptr, wkbNone, nullptr);
    // With a null layer both loops stop before touching it, and control still reaches the close at
    // the end, so the dataset is released.
    ok = layer != nullptr;
    for (const QString& c : columns) {
        if (!ok)
            break;
        // The layer makes its own copy of the definition, so this one is destroyed after each
        // call, whether or not the field was accepted.
        OGRFieldDefnH f = OGR_Fld_Create(c.toUtf8().constData(), OFTReal);
        ok = OGR_L_CreateField(layer, f, TRUE) == OGRERR_NONE;
        OGR_Fld_Destroy(f);
    }
    for (const auto& row : rows) {
        if (!ok)
            break;
        // The feature takes its fields from the layer definition, so all columns must exist by
        // now. Value i goes to field i: a row may be shorter than `columns`, leaving the rest
        // unset, but not longer.
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        for (size_t i = 0; i < row.size(); ++i)
            OGR_F_SetFieldDouble(f, int(i), row[i]);
        ok = OGR_L_CreateFeature(layer, f) == OGRERR_NONE;
        OGR_F_Destroy(f);
    }
    // Closing flushes the workbook to disk; the file is ready for reading after this call.
    GDALClose(ds);
    return ok;
}

// ---- Binary workbooks (.xls) ------------------------------------------------

// One cell of a binary workbook: text, or a number when `text` is null.
struct XlsCell {
    // Row and column count from 0, unlike the references of the XML workbooks.
    quint16 row = 0;
    quint16 col = 0;
    // Borrowed, not copied: the characters must outlive the call that builds the workbook, as
    // literals do. An empty string still makes a text cell, since the test is for null.
    const char* text = nullptr;
    double number = 0;
};

// Appends the low `bytes` bytes of v, lowest first: 0x0809 with 2 bytes gives 09 08. Higher bytes
// are dropped without notice.
inline void PutLe(QByteArray& out, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// A record is its type, the length of its body and the body, so the body begins 4 bytes after the
// record. BIFF8 allows 8224 bytes per body and no continuation records are made here, so the texts
// of a test must fit into one record.
inline QByteArray BiffRecord(quint16 type, const QByteArray& body)
{
    QByteArray r;
    PutLe(r, type, 2);
    PutLe(r, quint64(body.size()), 2);
    return r + body;
}

// How a test binary workbook deviates from a plain one.
struct XlsShape {
    // The rectangle the first sheet declares (else the one its cells span).
    quint32 declaredRows = 0;
    // Zero leaves this side to the cells; rows and columns are overridden independently of each
    // other.
    quint16 declaredColumns = 0;
    // The number of strings the shared string table announces (else the true one).
    quint32 claimedStrings = 0;
    // A stream under 4096 bytes, kept in the short-stream store.
    bool shortStream = false;
    // Sheets after the first.
    std::vector<std::vector<XlsCell>> moreSheets;
    // The sheet the workbook was saved with as the active one (unsaid when < 0).
    int activeTab = -1;

    // The setters return the shape itself so that several can be chained in an argument. A chain
    // begun on a temporary must not be kept by reference, because the shape ends with the full
    // expression.
    XlsShape& Declared(quint32 rows, quint16 columns)
    {
        declaredRows = rows;
        declaredColumns = columns;
        return *this;
    }
    XlsShape& Strings(quint32 claimed)
    {
        claimedStrings = claimed;
        return *this;
    }
    XlsShape& Short(bool on = true)
    {
        shortStream = on;
        return *this;
    }
    // `active` counts from 0 over the whole workbook: 0 is the first sheet, 1 the first of
    // `sheets`.
    XlsShape& More(std::vector<std::vector<XlsCell>> sheets, int active)
    {
        moreSheets = std::move(sheets);
        activeTab = active;
        return *this;
    }
};

// A binary workbook (BIFF8 in a compound file) whose first sheet, "Sheet1",
// holds these cells ("Sheet2" and on the shape's further sheets); text cells
// go through the shared string table.
inline QByteArray XlsWorkbook(const std::vector<XlsCell>& cells, const XlsShape& shape = {})
{
    // Putting the first sheet in front of the others lets the string table, the sheet list and the
    // sheet bodies all walk the same vector in the same order, which the numbering of strings and
    // offsets depends on.
    std::vector<std::vector<XlsCell>> sheets{cells};
    sheets.insert(sheets.end(), shape.moreSheets.begin(), shape.moreSheets.end());
    QByteArray bof;
    // The opening record carries the BIFF8 version and the kind of section: 5 for the globals
    // here, 0x10 for each sheet below.
    PutLe(bof, 0x0600, 2);
    PutLe(bof, 0x0005, 2);
    PutLe(bof, 0, 12);
    QByteArray globals = BiffRecord(0x0809, bof);
    QByteArray cp;
    PutLe(cp, 1200, 2);
    globals += BiffRecord(0x0042, cp);
    if (shape.activeTab >= 0) {
        QByteArray window;
        PutLe(window, 0, 8);
        PutLe(window, 0x38, 2);
        // Zero-based index of the active sheet, 10 bytes into the body after the 8 and 2 bytes
        // before it.
        PutLe(window, quint64(shape.activeTab), 2);
        PutLe(window, 0, 2);
        PutLe(window, 1, 2);
        PutLe(window, 600, 2);
        globals += BiffRecord(0x003D, window);
    }
    // Formats of cells: plain ones, enough for every index a reader looks at.
    for (int i = 0; i < 16; ++i)
        globals += BiffRecord(0x00E0, QByteArray(20, '\0'));
    // A stream of 4096 bytes or more lives outside the short-stream store.
    if (!shape.shortStream)
        globals += BiffRecord(0x005C, QByteArray(4200, ' '));
    QByteArray sst;
    quint32 strings = 0;
    QByteArray sstBody;
    // Texts enter the table sheet by sheet and cell by cell, without merging equal ones: "a", "b",
    // "a" gives three entries. The cells later take their index by counting in this same order.
    for (const auto& sheetCells : sheets) {
        for (const XlsCell& c : sheetCells) {
            if (!c.text)
                continue;
            ++strings;
            const QByteArray t(c.text);
            // The length is followed by a zero flag that marks one byte per character, so the text
            // should hold single-byte characters and not multi-byte UTF-8.
            PutLe(sstBody, quint64(t.size()), 2);
            sstBody.append('\0');
            sstBody += t;
        }
    }
    // The total and the distinct count are equal because duplicates are kept. A claimed number
    // replaces both but leaves the strings themselves alone, so the table can announce more or
    // fewer than it holds.
    PutLe(sst, shape.claimedStrings ? shape.claimedStrings : strings, 4);
    PutLe(sst, shape.claimedStrings ? shape.claimedStrings : strings, 4);
    sst += sstBody;
    // The sheets' offsets are known once the globals are complete.
    std::vector<qsizetype> boundAt;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray sheetName = "Sheet" + QByteArray::number(qulonglong(i + 1));
        QByteArray bound;
        PutLe(bound, 0, 4);  // patched below
        PutLe(bound, 0, 2);
        bound.append(char(sheetName.size()));
        bound.append('\0');
        bound += sheetName;
        // Noted before the record is appended, so this is where its header starts; the offset to
        // patch lies 4 bytes further on.
        boundAt.push_back(globals.size());
        globals += BiffRecord(0x0085, bound);
    }
    globals += BiffRecord(0x00FC, sst);
    globals += BiffRecord(0x000A, {});

    QByteArray sheet;
    // Runs on across all sheets and must not restart with each one, since they share a single
    // string table.
    quint32 sstIndex = 0;
    for (size_t s = 0; s < sheets.size(); ++s) {
        // Offset of this sheet from the start of the stream: the globals plus the sheets already
        // built. The patch overwrites four bytes in place, so no size changes and offsets already
        // written stay right.
        const quint32 sheetAt = quint32(globals.size() + sheet.size());
        for (int i = 0; i < 4; ++i)
            globals[boundAt[s] + 4 + i] = char((sheetAt >> (8 * i)) & 0xff);
        QByteArray sheetBof;
        PutLe(sheetBof, 0x0600, 2);
        PutLe(sheetBof, 0x0010, 2);
        PutLe(sheetBof, 0, 12);
        sheet += BiffRecord(0x0809, sheetBof);
        quint32 rows = 0;
        quint16 cols = 0;
        for (const XlsCell& c : sheets[s]) {
            // The declared ends are one past the last used cell: a cell at row 4, column 2 gives 5
            // rows and 3 columns. A sheet without cells declares 0 by 0.
            rows = std::max<quint32>(rows, c.row + 1u);
            cols = std::max<quint16>(cols, quint16(c.col + 1));
        }
        // Only the declaration changes; the cell records below are the same, so a sheet can claim
        // a size its cells do not have.
        if (s == 0 && shape.declaredRows)
            rows = shape.declaredRows;
        if (s == 0 && shape.declaredColumns)
            cols = shape.declaredColumns;
        QByteArray dim;
        PutLe(dim, 0, 4);
        PutLe(dim, rows, 4);
        PutLe(dim, 0, 2);
        PutLe(dim, cols, 2);
        PutLe(dim, 0, 2);
        sheet += BiffRecord(0x0200, dim);
        for (const XlsCell& c : sheets[s]) {
            QByteArray body;
            PutLe(body, c.row, 2);
            PutLe(body, c.col, 2);
            // Index 15 is the last of the sixteen formats written into the globals.
            PutLe(body, 15, 2);
            if (c.text) {
                PutLe(body, sstIndex++, 4);
                sheet += BiffRecord(0x00FD, body);
            } else {
                // Copies the bit pattern of the double into an integer so that it can be written
                // byte by byte, lowest first.
                quint64 bits = 0;
                std::memcpy(&bits, &c.number, sizeof bits);
                PutLe(body, bits, 8);
                sheet += BiffRecord(0x0203, body);
            }
        }
        sheet += BiffRecord(0x000A, {});
    }
    const QByteArray stream = globals + sheet;

    // The compound file: header, one allocation-table sector, one directory
    // sector, then the stream (or the short-stream table and the store that
    // holds the stream in 64-byte pieces).
    QByteArray data = stream;
    quint32 miniSectors = 0;
    if (shape.shortStream) {
        // Rounds up to whole 64-byte pieces: a stream of 130 bytes takes 3 pieces and gets 62
        // bytes of padding. The caller has to keep the stream under 4096 bytes, because readers
        // choose the store by comparing the stream size with that cut-off.
        miniSectors = quint32((stream.size() + 63) / 64);
        data += QByteArray(qsizetype(miniSectors) * 64 - stream.size(), '\0');
    }
    const quint32 dataSectors = quint32((data.size() + 511) / 512);
    // Sector 0 is the allocation table and sector 1 the directory; the short-stream table, when
    // there is one, takes sector 2 and moves the data to 3.
    const quint32 firstData = shape.shortStream ? 3 : 2;
    QByteArray header;
    header += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += QByteArray(16, '\0');
    PutLe(header, 0x003E, 2);
    PutLe(header, 0x0003, 2);
    PutLe(header, 0xFFFE, 2);
    // Sector sizes as powers of two: 2^9 = 512 bytes for normal sectors, 2^6 = 64 for short ones.
    PutLe(header, 9, 2);
    PutLe(header, 6, 2);
    header += QByteArray(6, '\0');
    PutLe(header, 0, 4);     // directory sectors (version 3)
    PutLe(header, 1, 4);     // allocation-table sectors
    PutLe(header, 1, 4);     // first directory sector
    PutLe(header, 0, 4);     // transaction
    PutLe(header, 4096, 4);  // short-stream cut-off
    // First sector and number of sectors of the short-stream table; without one, the end-of-chain
    // mark and 0.
    PutLe(header, shape.shortStream ? 2 : 0xFFFFFFFE, 4);
    PutLe(header, shape.shortStream ? 1 : 0, 4);
    PutLe(header, 0xFFFFFFFE, 4);  // no further table list
    PutLe(header, 0, 4);
    PutLe(header, 0, 4);  // the allocation table is sector 0
    // Fills the remaining slots of the allocation-table list with the unused mark up to the fixed
    // header size of 512 bytes.
    while (header.size() < 512)
        PutLe(header, 0xFFFFFFFF, 4);

    QByteArray fat;
    // Entry 0 marks the table's own sector, entry 1 ends the one-sector directory chain, and entry
    // 2, if present, ends the short-stream table.
    PutLe(fat, 0xFFFFFFFD, 4);
    PutLe(fat, 0xFFFFFFFE, 4);
    if (shape.shortStream)
        PutLe(fat, 0xFFFFFFFE, 4);
    // Each entry names the sector that follows. Three data sectors starting at 2 give 3, 4 and the
    // end mark.
    for (quint32 i = 0; i < dataSectors; ++i)
        PutLe(fat, i + 1 == dataSectors ? 0xFFFFFFFE : firstData + i + 1, 4);
    // One table sector holds 128 entries, so after the 2 or 3 used above at most 126 or 125 data
    // sectors can be described. A larger workbook would need more table sectors here and in the
    // header.
    while (fat.size() < 512)
        PutLe(fat, 0xFFFFFFFF, 4);

    // Makes one directory entry of exactly 128 bytes, so four of them fill the sector. The name
    // area takes 64 bytes including the closing zero, which limits a name to 31 characters.
    const auto entry = [](const char* name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        const QString n = QString::fromLatin1(name);
        for (QChar ch : n)
            PutLe(e, ch.unicode(), 2);
        e += QByteArray(64 - e.size(), '\0');
        // Length in bytes with the closing zero: "Workbook" has 8 characters and gives 18. An
        // unused entry gives 0.
        PutLe(e, n.isEmpty() ? 0 : quint64(2 * (n.size() + 1)), 2);
        e.append(char(type));
        e.append(char(1));
        // No left or right sibling: the root's child field, set to 1, leads straight to the
        // workbook stream.
        PutLe(e, 0xFFFFFFFF, 4);
        PutLe(e, 0xFFFFFFFF, 4);
        PutLe(e, child, 4);
        e += QByteArray(16 + 4 + 16, '\0');
        PutLe(e, start, 4);
        PutLe(e, size, 4);
        PutLe(e, 0, 4);
        return e;
    };
    // With a short stream the root entry owns the store, so it gets the store's first sector and
    // padded size, while the workbook entry starts at piece 0 within that store.
    QByteArray dir = shape.shortStream ? entry("Root Entry", 5, 1, firstData, quint32(data.size()))
                                       : entry("Root Entry", 5, 1, 0xFFFFFFFE, 0);
    dir += entry("Workbook", 2, 0xFFFFFFFF, shape.shortStream ? 0 : firstData, quint32(stream.size()));
    dir += entry("", 0, 0xFFFFFFFF, 0, 0);
    dir += entry("", 0, 0xFFFFFFFF, 0, 0);

    QByteArray out = header + fat + dir;
    if (shape.shortStream) {
        // Chains the 64-byte pieces, numbered from 0 inside the store: three pieces give 1, 2 and
        // the end mark.
        QByteArray miniFat;
        for (quint32 i = 0; i < miniSectors; ++i)
            PutLe(miniFat, i + 1 == miniSectors ? 0xFFFFFFFE : i + 1, 4);
        while (miniFat.size() < 512)
            PutLe(miniFat, 0xFFFFFFFF, 4);
        out += miniFat;
    }
    out += data;
    // Pads the last data sector to its full 512 bytes, so the file ends on a sector boundary.
    out += QByteArray(qsizetype(dataSectors) * 512 - data.size(), '\0');
    return out;
}

// A file that cannot be opened and an empty file both give an empty array, so callers that must
// tell them apart check the file first.
inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace zrsheettest

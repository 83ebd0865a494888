#pragma once
// The process-wide list of named data formats through which date, time and
// longitude/latitude channels show their values. Values themselves are plain
// numbers; a channel's format is a position in this list (0 = plain number).
//
// Positions 0 and 1 are the plain and the exponential number formats, 2 to 14
// the built-in date/time/angle formats (fixed, neither modified nor deleted),
// user formats follow from 15 in the order they were added. The user formats
// are kept in a small XML file in the user's config folder; `Save` writes it.
//
// The list is shared by the whole process: a worker thread formats values
// while the format manager adds, changes or deletes formats. Every member
// takes the list's lock, and readers get copies of the records, never a
// pointer into the list, so a record a reader holds cannot be changed or
// freed under it.
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Type codes of a format (index into zr::DataFormatTypeName).
enum ZrDataFormatType : int {
    ZR_FMT_NORMAL = 0,
    ZR_FMT_EXP = 1,
    ZR_FMT_DATE = 2,
    ZR_FMT_TIME = 3,
    ZR_FMT_LONLAT = 4,
};

// Codes of the date, time and angle pieces of a format (index into zr::DateTimePartName).
enum ZrDataFormatPart : int {
    ZR_PART_NONE = 0,
    ZR_PART_YEAR2 = 1,       // two-digit year (00-49 read as 20xx, 50-99 as 19xx)
    ZR_PART_YEAR4 = 2,       // four-digit year
    ZR_PART_MONTH2 = 3,      // month 01-12
    ZR_PART_MONTH_NAME = 4,  // English month name ("Jan" written; full names read too)
    ZR_PART_DAY2 = 5,        // day of month 01-31
    ZR_PART_HOUR = 6,        // hours of a time of day
    ZR_PART_MINUTE = 7,      // minutes of a time of day
    ZR_PART_SECOND = 8,      // seconds of a time of day
    ZR_PART_DEGREE = 9,      // degrees of an angle (three digits)
    ZR_PART_ARC_MINUTE = 10, // arc minutes
    ZR_PART_ARC_SECOND = 11, // arc seconds
};

// One named format: the parts in text order with the separators between them.
// A "None" part is left out together with the separator that follows it.
struct DataFormat {
    QString name;       // the key: unique in the list
    int type = ZR_FMT_NORMAL;
    int part1 = ZR_PART_NONE;
    QString sep1;       // written between the first and the second part
    int part2 = ZR_PART_NONE;
    QString sep2;       // written between the second and the third part
    int part3 = ZR_PART_NONE;
};

class ZrDataFormat {
public:
    static constexpr int kHiddenCount = 2;         // positions 0 and 1: never listed in the manager
    static constexpr int kFirstUserPosition = 15;  // positions 2-14: built in

    ZrDataFormat();
    ~ZrDataFormat();
    ZrDataFormat(const ZrDataFormat&) = delete;
    ZrDataFormat& operator=(const ZrDataFormat&) = delete;

    int GetDataFormatCount() const;
    // A copy of the record at a position; empty when the position is out of
    // range. The copy stays as it is whatever later happens to the list.
    std::optional<DataFormat> GetDataFormat(int position) const;
    // A copy of the record with that name (exact, case-sensitive); empty when none.
    std::optional<DataFormat> GetDataFormat(const QString& name) const;
    // Position of the named record, -1 when none.
    int GetDataFormatIndex(const QString& name) const;
    // Copies of all records in list order, taken at one moment: positions in
    // it stay consistent with each other while other threads edit the list.
    std::vector<DataFormat> GetAllFormats() const;
    static bool IsBuiltIn(int position) { return position >= 0 && position < kFirstUserPosition; }

    // Appends a user format; the list owns it. False (and the record dropped)
    // for an empty or taken name, or parts that do not belong to the type.
    bool Add(std::unique_ptr<DataFormat> format);
    // Overwrites type, parts and separators of the named user format (the name
    // stays). False for an unknown name, a built-in format or invalid parts.
    bool Modify(const QString& name, const DataFormat& values);
    // Removes the named user format. False for an unknown name or a built-in.
    bool Delete(const QString& name);
    // Writes the user formats to the storage file. False when it cannot be written.
    bool Save();

    void GetAllFormatName(QStringList& names) const;
    QStringList GetAllFormatName() const;

    // True when the parts are allowed for the type and not repeated
    // (two "None" parts count as a repeat), and the name is not empty.
    static bool IsValid(const DataFormat& format);

    // The storage file; by default "DataFormats.xml" in the user's config
    // folder. Setting a path drops the user formats held and reads that file
    // (tests point it at a scratch folder).
    void SetStoragePath(const QString& path);
    QString GetStoragePath() const;

private:
    // Takes the lock and reads the storage file on first use.
    std::unique_lock<std::mutex> lockLoaded() const;
    void loadLocked();
    int indexOfLocked(const QString& name) const;

    std::vector<DataFormat> m_formats;
    QString m_path;
    mutable std::mutex m_mutex;
    bool m_loaded = false;
};

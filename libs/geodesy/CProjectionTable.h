#pragma once
// The coordinate-system tables: ellipsoids, regional datums (shifts to
// WGS 84), projection methods and coordinate systems. The library's rows come
// from PROJ's database; the user's datums and systems follow them and are
// kept in an SQLite file in the user's data folder, written at every change.
//
// Keys: a user datum is identified by (ellipse, datumname), a user system by
// its description; inserting one whose key a user row already has replaces
// that row, and a key that a library row has is refused. Library rows are
// never changed or deleted. User rows carry the marker "0" whatever they are
// handed with.
//
// Identifiers of user systems: srs_id, srid and auth_id are stored as plain
// decimal numbers (a trailing line feed or blanks are dropped) at or above
// kUserIdBase, above every EPSG code, so that they can never name an EPSG
// system. getMax* give the largest user value of each column, and
// kUserIdBase - 1 while there is none, so "maximum + 1" is always a free
// user identifier; an identifier handed to insertnewSrs that is not a free
// user identifier is replaced by the next free one.
//
// A storage file that cannot be read (not an SQLite file, not ours, damaged
// rows) is left untouched: the tables then hold the library's rows only,
// GetLastError tells why, and user changes are refused until the file is
// repaired or removed.
//
// All of it runs on the user-interface thread.
#include "libs/geodesy/GeoRecords.h"

#include <QString>
#include <utility>
#include <vector>

class TEllipsoid {
public:
    const std::vector<Ellipsoid>& rows() const { return m_rows; }
    bool selectByFieldName(const QString& name, Ellipsoid& row) const;
    bool selectByFieldAcronym(const QString& acronym, Ellipsoid& row) const;
    // a: semi-major axis; parametre2: inverse flattening a / (a - b)
    // (infinite for a sphere). Tolerates axes written with six decimals.
    bool selectByFieldRadiusAndParametre2(double a, double parametre2, Ellipsoid& row) const;

private:
    friend class CProjectionTable;
    std::vector<Ellipsoid> m_rows;
};

class TDatum {
public:
    const std::vector<Datum>& rows() const { return m_rows; }
    std::vector<Datum> selectByFieldEllipse(const QString& ellipse) const;
    // The definitions are compared by their values: "towgs84=1,2,3" equals
    // "towgs84=1.0,2,3" and "towgs84=1,2,3,0,0,0,0".
    bool selectByFieldEllipseAndDef(const QString& ellipse, const QString& definition, Datum& row) const;
    bool selectByFieldEllipseAndName(const QString& ellipse, const QString& name, Datum& row) const;

private:
    friend class CProjectionTable;
    std::vector<Datum> m_rows;
};

class TProjection {
public:
    const std::vector<Projection>& rows() const { return m_rows; }
    bool selectByFieldName(const QString& name, Projection& row) const;
    bool selectByFieldAcronym(const QString& acronym, Projection& row) const;

private:
    friend class CProjectionTable;
    std::vector<Projection> m_rows;
};

class TSrs {
public:
    const std::vector<Srs>& rows() const { return m_rows; }
    bool selectByFieldDescription(const QString& description, Srs& row) const;
    std::vector<Srs> selectByFieldEllipsoid_acronym(const QString& ellipse) const;
    // True for a system that comes with the library (marker "1").
    bool isSystemQueryByProjectionMethod(const QString& description) const;
    int getMaxsrs_id() const;
    int getMaxsrid() const;
    int getMaxauth_id() const;

private:
    friend class CProjectionTable;
    int maxOf(QString Srs::*field) const;
    std::vector<Srs> m_rows;
};

class CProjectionTable {
public:
    static constexpr int kUserIdBase = 1000000;

    // The one table of the program, made at the first call; its user rows
    // live in UserStoragePath().
    static CProjectionTable* instance();
    // Destroys it (the main frame's last step); a later instance() makes a
    // new one from the file.
    static void release();
    // Where instance() keeps the user rows; takes effect at the next
    // creation. Default: "Zoral/Zoral/geodesy/UserCoordinateSystems.sqlite"
    // under the user's data location.
    static void SetUserStoragePath(const QString& path);
    static QString UserStoragePath();

    // A table over a given storage file (tests, tools).
    explicit CProjectionTable(const QString& userStoragePath);

    const TEllipsoid& ellipsoids() const { return m_ellipsoid; }
    const TDatum& datums() const { return m_datum; }
    const TProjection& projections() const { return m_projection; }
    const TSrs& systems() const { return m_srs; }

    bool insertnewDatum(const Datum& row);
    bool updateDatum(const Datum& row);
    bool deleteUserDatum(const Datum& row);
    bool insertnewSrs(const Srs& row);
    bool updateSrs(const Srs& row);
    bool deleteUserSrs(const QString& description);

    // A method's (parameter key, display label) pairs in display order, at
    // most eight; "utm" has the zone alone.
    std::vector<std::pair<QString, QString>> findProjectParaDiclist(const Projection& method) const;

    // False while the storage file is unreadable (changes are refused).
    bool IsStorageUsable() const { return m_storageUsable; }
    // The last failure (storage unreadable, a change refused or not saved),
    // in the user's language; empty when none.
    QString GetLastError() const { return m_lastError; }
    const QString& StoragePath() const { return m_storagePath; }

private:
    void setError(const QString& english, const QString& chinese) const;
    std::vector<Datum> userDatums() const;
    std::vector<Srs> userSystems() const;
    bool commit(std::vector<Datum> datums, std::vector<Srs> systems);
    bool validDatum(const Datum& row) const;
    bool validSrs(const Srs& row) const;
    Srs normalisedSrs(const Srs& row, const Srs* keepIdsOf) const;
    // Replaces the user system of the same name with `row`; false when there is none.
    bool redefineSrs(std::vector<Srs>& systems, const Srs& row) const;

    QString m_storagePath;
    bool m_storageUsable = true;
    mutable QString m_lastError;
    size_t m_libraryDatums = 0;
    size_t m_librarySystems = 0;
    TEllipsoid m_ellipsoid;
    TDatum m_datum;
    TProjection m_projection;
    TSrs m_srs;
};

/*
 * Holds tables of ellipsoids, datums, projections and coordinate systems, filled from the library
 * catalog and from a file of the user's own rows. Library rows come first in the datum and system
 * tables and user rows follow, with m_libraryDatums and m_librarySystems marking the border. A
 * change edits a copy of the user part and passes it to commit, which writes the file before it
 * touches the tables; the validating and saving steps put the reason for a failure in m_lastError.
 * instance() hands out one shared object built on first use.
 */
#include "libs/geodesy/CProjectionTable.h"

#include "libs/geodesy/CommTools.h"
#include "libs/geodesy/GeoLibraryCatalog.h"
#include "libs/geodesy/GeoUserStore.h"
#include "platform/text/ZrLanguage.h"

#include <QDir>
#include <QStandardPaths>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// A function-local static is built on first use, so the order in which global objects are set up
// does not matter. It stands apart from instance() so that release() can empty it.
std::unique_ptr<CProjectionTable>& theTable()
{
    static std::unique_ptr<CProjectionTable> table;
    return table;
}

QString& storagePathSetting()
{
    static QString path;
    return path;
}

// The values of a "towgs84=..." definition, three values padded to seven.
bool shiftValues(const QString& definition, std::vector<double>& values)
{
    if (!zrgeo::IsDatumDefinition(definition))
        return false;
    QString head, list;
    CommTools::splitStringByChar(definition, QLatin1Char('='), head, list);
    values.clear();
    for (const QString& item : CommTools::splitStringByChar(list, QLatin1Char(',')))
        values.push_back(CommTools::toNumber(item));
    // "towgs84=1,2,3" becomes 1,2,3,0,0,0,0 and so equals its seven-value spelling.
    values.resize(7, 0.0);
    return true;
}

// The first row that `match` accepts, copied into `row`.
template <typename Row, typename Match>
bool selectFirst(const std::vector<Row>& rows, Match match, Row& row)
{
    // The output row keeps its old contents when nothing matches, so callers must check the
    // result.
    for (const Row& r : rows)
        if (match(r)) {
            row = r;
            return true;
        }
    return false;
}

// Every row that `match` accepts, in table order.
template <typename Row, typename Match>
std::vector<Row> selectAll(const std::vector<Row>& rows, Match match)
{
    std::vector<Row> out;
    for (const Row& r : rows)
        if (match(r))
            out.push_back(r);
    return out;
}

} // namespace

// ==== TEllipsoid ===============================================================

bool TEllipsoid::selectByFieldName(const QString& name, Ellipsoid& row) const
{
    return selectFirst(m_rows, [&](const Ellipsoid& e) { return e.name == name; }, row);
}

bool TEllipsoid::selectByFieldAcronym(const QString& acronym, Ellipsoid& row) const
{
    return selectFirst(m_rows, [&](const Ellipsoid& e) { return e.acronym == acronym; }, row);
}

bool TEllipsoid::selectByFieldRadiusAndParametre2(double a, double parametre2, Ellipsoid& row) const
{
    // a / (a - b) of a sphere is a division by zero: any non-finite value
    // (or one beyond any real flattening) means a sphere.
    const double rf = (!std::isfinite(parametre2) || std::fabs(parametre2) > 1e12) ? HUGE_VAL : parametre2;
    const int hit = zrgeo::FindEllipsoidByAxes(m_rows, a, rf);
    if (hit < 0)
        return false;
    row = m_rows[static_cast<size_t>(hit)];
    return true;
}

// ==== TDatum ===================================================================

std::vector<Datum> TDatum::selectByFieldEllipse(const QString& ellipse) const
{
    return selectAll(m_rows, [&](const Datum& d) { return d.ellipse == ellipse; });
}

bool TDatum::selectByFieldEllipseAndDef(const QString& ellipse, const QString& definition, Datum& row) const
{
    std::vector<double> wanted;
    // Two definitions agree if their texts are equal or their seven numbers are, compared without
    // tolerance: "towgs84=0,0,0" finds a row stored as "towgs84=0,0,0,0,0,0,0". A definition that
    // is no towgs84 list can match by text only.
    const bool numeric = shiftValues(definition.trimmed(), wanted);
    for (const Datum& d : m_rows) {
        if (d.ellipse != ellipse)
            continue;
        bool same = d.definition == definition;
        std::vector<double> have;
        if (!same && numeric && shiftValues(d.definition, have))
            same = have == wanted;
        if (same) {
            row = d;
            return true;
        }
    }
    return false;
}

bool TDatum::selectByFieldEllipseAndName(const QString& ellipse, const QString& name, Datum& row) const
{
    return selectFirst(m_rows, [&](const Datum& d) { return d.ellipse == ellipse && d.datumname == name; }, row);
}

// ==== TProjection ==============================================================

bool TProjection::selectByFieldName(const QString& name, Projection& row) const
{
    return selectFirst(m_rows, [&](const Projection& p) { return p.name == name; }, row);
}

bool TProjection::selectByFieldAcronym(const QString& acronym, Projection& row) const
{
    return selectFirst(m_rows, [&](const Projection& p) { return p.acronym == acronym; }, row);
}

// ==== TSrs =====================================================================

bool TSrs::selectByFieldDescription(const QString& description, Srs& row) const
{
    return selectFirst(m_rows, [&](const Srs& s) { return s.description == description; }, row);
}

std::vector<Srs> TSrs::selectByFieldEllipsoid_acronym(const QString& ellipse) const
{
    return selectAll(m_rows, [&](const Srs& s) { return s.ellipse_acronym == ellipse; });
}

// The first row of that name decides, and library rows stand first; an unknown name gives false.
bool TSrs::isSystemQueryByProjectionMethod(const QString& description) const
{
    for (const Srs& s : m_rows)
        if (s.description == description)
            return s.marker == ZR_GEO_LIBRARY_ROW;
    return false;
}

int TSrs::maxOf(QString Srs::*field) const
{
    // Starting one below the user range makes "highest + 1" come to kUserIdBase when there are no
    // user rows.
    int best = CProjectionTable::kUserIdBase - 1;
    for (const Srs& s : m_rows) {
        int v = 0;
        // Library rows are passed over, as are identifiers that cannot be read, so only user rows
        // raise the maximum.
        if (s.marker != ZR_GEO_LIBRARY_ROW && zrgeo::ParseIdentifier(s.*field, v) && v > best)
            best = v;
    }
    return best;
}

int TSrs::getMaxsrs_id() const
{
    return maxOf(&Srs::srs_id);
}

int TSrs::getMaxsrid() const
{
    return maxOf(&Srs::srid);
}

int TSrs::getMaxauth_id() const
{
    return maxOf(&Srs::auth_id);
}

// ==== CProjectionTable =========================================================

CProjectionTable* CProjectionTable::instance()
{
    // The storage path is read once, when the table is built: SetUserStoragePath has no effect on
    // an existing table until release() is called and instance() builds a new one.
    std::unique_ptr<CProjectionTable>& table = theTable();
    if (!table)
        table = std::make_unique<CProjectionTable>(UserStoragePath());
    return table.get();
}

void CProjectionTable::release()
{
    // Pointers handed out by instance() dangle after this.
    theTable().reset();
}

void CProjectionTable::SetUserStoragePath(const QString& path)
{
    storagePathSetting() = path;
}

QString CProjectionTable::UserStoragePath()
{
    if (!storagePathSetting().isEmpty())
        return storagePathSetting();
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Zoral/Zoral/geodesy/UserCoordinateSystems.sqlite");
}

CProjectionTable::CProjectionTable(const QString& userStoragePath) : m_storagePath(userStoragePath)
{
    const zrgeo::LibraryCatalog& cat = zrgeo::Catalog();
    m_ellipsoid.m_rows = cat.ellipsoids;
    m_datum.m_rows = cat.datums;
    m_projection.m_rows = cat.projections;
    m_srs.m_rows = cat.systems;
    // The sizes have to be taken before user rows are appended: userDatums, userSystems and commit
    // cut the tables at these counts.
    m_libraryDatums = cat.datums.size();
    m_librarySystems = cat.systems.size();
    // A catalog error is recorded but loading goes on; a damaged user file would then replace this
    // message with its own.
    if (!cat.error.isEmpty())
        setError(QStringLiteral("The coordinate systems of PROJ could not be read: %1.").arg(cat.error),
                 QStringLiteral("无法读取PROJ的坐标系：%1。").arg(cat.error));

    zrgeo::UserRows rows;
    QString detail;
    switch (zrgeo::LoadUserRows(m_storagePath, rows, detail)) {
    case zrgeo::LoadResult::Missing:
        break;
    case zrgeo::LoadResult::Loaded:
        m_datum.m_rows.insert(m_datum.m_rows.end(), rows.datums.begin(), rows.datums.end());
        m_srs.m_rows.insert(m_srs.m_rows.end(), rows.systems.begin(), rows.systems.end());
        break;
    case zrgeo::LoadResult::Damaged:
        // From here on commit refuses changes, so the unreadable file is not overwritten.
        m_storageUsable = false;
        setError(QStringLiteral("The file of user datums and coordinate systems %1 cannot be read (%2). It has "
                                "been left as it is; user datums and systems cannot be changed until it is "
                                "repaired, moved or removed.")
                     .arg(QDir::toNativeSeparators(m_storagePath), detail),
                 QStringLiteral("无法读取用户基准面和坐标系文件%1（%2）。该文件保持原样；在修复、移走或删除它之前，"
                                "不能修改用户基准面和坐标系。")
                     .arg(QDir::toNativeSeparators(m_storagePath), detail));
        break;
    }
}

// Const because the checks that report through it are const too. Only the text in the language
// current at this moment is stored, so a later switch does not translate it.
void CProjectionTable::setError(const QString& english, const QString& chinese) const
{
    m_lastError = zr::IsEnglish() ? english : chinese;
}

std::vector<Datum> CProjectionTable::userDatums() const
{
    // Returns a copy, so editing it leaves the table as it is until commit succeeds.
    return {m_datum.m_rows.begin() + static_cast<std::ptrdiff_t>(m_libraryDatums), m_datum.m_rows.end()};
}

std::vector<Srs> CProjectionTable::userSystems() const
{
    return {m_srs.m_rows.begin() + static_cast<std::ptrdiff_t>(m_librarySystems), m_srs.m_rows.end()};
}

// Takes the complete user part of both tables, not just the changed row; callers pass the
// untouched half as it stands.
bool CProjectionTable::commit(std::vector<Datum> datums, std::vector<Srs> systems)
{
    if (!m_storageUsable)
        return false;  // the reason is already in m_lastError
    zrgeo::UserRows rows{datums, systems};
    QString detail;
    // Saving comes first: if it fails, the tables in memory still hold the old rows and the change
    // has not happened.
    if (!zrgeo::SaveUserRows(m_storagePath, rows, detail)) {
        setError(QStringLiteral("The user datums and coordinate systems could not be saved to %1 (%2); the change "
                                "was not made.")
                     .arg(QDir::toNativeSeparators(m_storagePath), detail),
                 QStringLiteral("无法将用户基准面和坐标系保存到%1（%2）；修改未生效。")
                     .arg(QDir::toNativeSeparators(m_storagePath), detail));
        return false;
    }
    // Cutting back to the library count drops the old user rows, and the new ones go in behind the
    // border. References to rows in these vectors may not survive this.
    m_datum.m_rows.resize(m_libraryDatums);
    m_datum.m_rows.insert(m_datum.m_rows.end(), datums.begin(), datums.end());
    m_srs.m_rows.resize(m_librarySystems);
    m_srs.m_rows.insert(m_srs.m_rows.end(), systems.begin(), systems.end());
    return true;
}

bool CProjectionTable::validDatum(const Datum& row) const
{
    if (row.ellipse.isEmpty() || row.datumname.trimmed().isEmpty() || !zrgeo::IsDatumDefinition(row.definition) ||
        row.ellipse.size() > zrgeo::kMaxFieldChars || row.datumname.size() > zrgeo::kMaxFieldChars ||
        row.datumid.size() > zrgeo::kMaxFieldChars) {
        setError(QStringLiteral("A datum needs an ellipsoid, a name and \"towgs84=\" with 3 or 7 numbers."),
                      QStringLiteral("基准面需要椭球体、名称以及含3个或7个数值的\"towgs84=\"。"));
        return false;
    }
    // Trimmed as it will be stored, so blanks around a library name do not get past the check. The
    // same name under another ellipsoid is allowed.
    const QString name = row.datumname.trimmed();
    for (size_t i = 0; i < m_libraryDatums; ++i)
        if (m_datum.m_rows[i].ellipse == row.ellipse && m_datum.m_rows[i].datumname == name) {
            setError(QStringLiteral("\"%1\" is a datum of the system; it cannot be redefined.").arg(row.datumname),
                          QStringLiteral("\"%1\"是系统基准面，不能重新定义。").arg(row.datumname));
            return false;
        }
    return true;
}

// Adds a user datum, or replaces the one with the same ellipsoid and trimmed name, so no second
// row with that pair is added.
bool CProjectionTable::insertnewDatum(const Datum& row)
{
    if (!validDatum(row))
        return false;
    Datum stored = row;
    stored.datumname = row.datumname.trimmed();
    // The marker is set here whatever the caller passed, because it is what tells user rows from
    // library rows.
    stored.marker = ZR_GEO_USER_ROW;
    std::vector<Datum> datums = userDatums();
    for (Datum& d : datums)
        if (d.ellipse == stored.ellipse && d.datumname == stored.datumname) {
            d = stored;
            return commit(std::move(datums), userSystems());
        }
    datums.push_back(stored);
    return commit(std::move(datums), userSystems());
}

// Unlike insertnewDatum this never adds: a pair that is not among the user rows is an error.
// Ellipsoid and name find the row, so they cannot themselves be changed here.
bool CProjectionTable::updateDatum(const Datum& row)
{
    if (!validDatum(row))
        return false;
    std::vector<Datum> datums = userDatums();
    for (Datum& d : datums)
        if (d.ellipse == row.ellipse && d.datumname == row.datumname.trimmed()) {
            d = row;
            d.datumname = row.datumname.trimmed();
            d.marker = ZR_GEO_USER_ROW;
            return commit(std::move(datums), userSystems());
        }
    setError(QStringLiteral("There is no user datum \"%1\" to redefine.").arg(row.datumname),
             QStringLiteral("没有可重新定义的用户基准面\"%1\"。").arg(row.datumname));
    return false;
}

// Ellipsoid and name must match exactly, without trimming. Without a match the result is false and
// m_lastError is left as it was.
bool CProjectionTable::deleteUserDatum(const Datum& row)
{
    std::vector<Datum> datums = userDatums();
    for (auto it = datums.begin(); it != datums.end(); ++it)
        if (it->ellipse == row.ellipse && it->datumname == row.datumname) {
            datums.erase(it);
            return commit(std::move(datums), userSystems());
        }
    return false;
}

bool CProjectionTable::validSrs(const Srs& row) const
{
    const QString name = row.description.trimmed();
    const QString* fields[] = {&row.srs_id,  &row.description, &row.projection_acronym, &row.ellipse_acronym,
                               &row.parameters, &row.srid,    &row.auth_name,          &row.auth_id,
                               &row.is_geo,  &row.deprecated};
    bool sane = !name.isEmpty();
    // An overlong field is refused in the same way, and with the same message, as a blank name.
    for (const QString* f : fields)
        sane = sane && f->size() <= zrgeo::kMaxFieldChars;
    if (!sane) {
        setError(QStringLiteral("A coordinate system needs a name."), QStringLiteral("坐标系需要名称。"));
        return false;
    }
    // System names are checked across the whole library part, not per ellipsoid as with datums.
    for (size_t i = 0; i < m_librarySystems; ++i)
        if (m_srs.m_rows[i].description == name) {
            setError(QStringLiteral("\"%1\" is a coordinate system of the system; it cannot be redefined.").arg(name),
                     QStringLiteral("\"%1\"是系统坐标系，不能重新定义。").arg(name));
            return false;
        }
    return true;
}

// Gives the row in the form to be stored: trimmed name, user marker, "0" for blank flags, and
// three identifiers picked independently of one another. keepIdsOf is the row being redefined, or
// null for a new one.
Srs CProjectionTable::normalisedSrs(const Srs& row, const Srs* keepIdsOf) const
{
    Srs s = row;
    s.description = row.description.trimmed();
    s.marker = ZR_GEO_USER_ROW;
    if (s.is_geo.trimmed().isEmpty())
        s.is_geo = QStringLiteral("0");
    if (s.deprecated.trimmed().isEmpty())
        s.deprecated = QStringLiteral("0");
    // Identifiers: plain numbers in the user range, unique among user rows.
    // A redefined system keeps its own.
    auto pick = [&](QString Srs::*field) {
        int v = 0;
        if (keepIdsOf)
            return zrgeo::ParseIdentifier(keepIdsOf->*field, v) ? QString::number(v) : QString();
        // The caller's own number is used if it is in range and free. With user rows at base and
        // base + 4, a request for base + 2 is kept, while base + 4 is taken and becomes base + 5.
        if (zrgeo::ParseIdentifier(row.*field, v) && v >= kUserIdBase) {
            bool taken = false;
            for (size_t i = m_librarySystems; i < m_srs.m_rows.size(); ++i) {
                int other = 0;
                taken = taken || (zrgeo::ParseIdentifier(m_srs.m_rows[i].*field, other) && other == v);
            }
            if (!taken)
                return QString::number(v);
        }
        const int max = m_srs.maxOf(field);
        // At INT_MAX there is no next number; the empty string tells insertnewSrs to refuse the
        // row.
        return max < INT_MAX ? QString::number(max + 1) : QString();
    };
    s.srs_id = pick(&Srs::srs_id);
    s.srid = pick(&Srs::srid);
    s.auth_id = pick(&Srs::auth_id);
    return s;
}

bool CProjectionTable::redefineSrs(std::vector<Srs>& systems, const Srs& row) const
{
    const QString name = row.description.trimmed();
    for (Srs& s : systems)
        if (s.description == name) {
            // normalisedSrs returns a new object, so the old identifiers are read from s before
            // the assignment overwrites it.
            s = normalisedSrs(row, &s);
            return true;
        }
    return false;
}

bool CProjectionTable::insertnewSrs(const Srs& row)
{
    if (!validSrs(row))
        return false;
    std::vector<Srs> systems = userSystems();
    // A name already among the user rows is redefined with its old identifiers instead of being
    // added twice.
    if (redefineSrs(systems, row))
        return commit(userDatums(), std::move(systems));
    const Srs stored = normalisedSrs(row, nullptr);
    if (stored.srs_id.isEmpty() || stored.srid.isEmpty() || stored.auth_id.isEmpty()) {
        setError(QStringLiteral("No free identifier is left for a new coordinate system."),
                 QStringLiteral("没有可用于新坐标系的标识号。"));
        return false;
    }
    systems.push_back(stored);
    return commit(userDatums(), std::move(systems));
}

// Follows the first half of insertnewSrs, but an unknown name is an error here.
bool CProjectionTable::updateSrs(const Srs& row)
{
    if (!validSrs(row))
        return false;
    std::vector<Srs> systems = userSystems();
    const QString name = row.description.trimmed();
    if (redefineSrs(systems, row))
        return commit(userDatums(), std::move(systems));
    setError(QStringLiteral("There is no user coordinate system \"%1\" to redefine.").arg(name),
             QStringLiteral("没有可重新定义的用户坐标系\"%1\"。").arg(name));
    return false;
}

bool CProjectionTable::deleteUserSrs(const QString& description)
{
    // Only user rows are searched, so a library system cannot be deleted this way. The description
    // must match exactly; without a match the result is false and no message is set.
    std::vector<Srs> systems = userSystems();
    for (auto it = systems.begin(); it != systems.end(); ++it)
        if (it->description == description) {
            systems.erase(it);
            return commit(userDatums(), std::move(systems));
        }
    return false;
}

std::vector<std::pair<QString, QString>> CProjectionTable::findProjectParaDiclist(const Projection& method) const
{
    const auto& dictionaries = zrgeo::Catalog().dictionaries;
    // The catalog's dictionary is preferred and returned as it is; method.parameters is read only
    // when the catalog has none for this acronym.
    const auto it = dictionaries.find(method.acronym);
    if (it != dictionaries.end())
        return it->second;
    // A method the library's systems do not use: its keys as the record lists them.
    std::vector<std::pair<QString, QString>> dict;
    for (const QString& key : CommTools::splitStringByChar(method.parameters, QLatin1Char(','))) {
        // Empty keys are skipped and do not count towards the limit of eight: "zone,,lat_0" gives
        // two entries.
        if (key.isEmpty() || dict.size() == 8)
            continue;
        dict.emplace_back(key, zrgeo::ParamLabel(key));
    }
    return dict;
}

#pragma once
// How section layers reach the databases open in the program: layers that
// read their points again at a rebuild (point locations) find their
// database by its path. The application installs the lookup of its main
// window; without one no database is open to the layers.
#include <QString>

#include <functional>

class ZrDataBase;

namespace zr::section {

// The open database whose path is `path` (the program's own matching:
// exact, else ignoring case); null when none is open.
using OpenDatabaseLookup = std::function<ZrDataBase*(const QString& path)>;

// Installs the lookup (an empty one removes it). User-interface thread.
void SetOpenDatabaseLookup(OpenDatabaseLookup lookup);
// True while a lookup is installed.
bool HasOpenDatabaseLookup();
// Null without a lookup or when the database is not open.
ZrDataBase* FindOpenDatabase(const QString& path);

// Installs a lookup for the life of the object and puts the previous one
// back afterwards (tests, and tools that work on a database of their own).
class ScopedOpenDatabaseLookup {
public:
    explicit ScopedOpenDatabaseLookup(OpenDatabaseLookup lookup);
    ~ScopedOpenDatabaseLookup();
    ScopedOpenDatabaseLookup(const ScopedOpenDatabaseLookup&) = delete;
    ScopedOpenDatabaseLookup& operator=(const ScopedOpenDatabaseLookup&) = delete;

private:
    OpenDatabaseLookup m_previous;
};

} // namespace zr::section

/*
 * Holds one process-wide lookup function, empty until installed, through which every search for an
 * open database goes; no lock guards it.
 */
#include "section/layers/OpenDatabases.h"

#include <utility>

namespace zr::section {

namespace {

OpenDatabaseLookup& InstalledLookup()
{
    static OpenDatabaseLookup lookup;
    return lookup;
}

} // namespace

void SetOpenDatabaseLookup(OpenDatabaseLookup lookup)
{
    InstalledLookup() = std::move(lookup);
}

bool HasOpenDatabaseLookup()
{
    return static_cast<bool>(InstalledLookup());
}

ZrDataBase* FindOpenDatabase(const QString& path)
{
    const OpenDatabaseLookup& lookup = InstalledLookup();
    return lookup ? lookup(path) : nullptr;
}

ScopedOpenDatabaseLookup::ScopedOpenDatabaseLookup(OpenDatabaseLookup lookup) : m_previous(InstalledLookup())
{
    InstalledLookup() = std::move(lookup);
}

// Nested scopes must end in reverse order of creation, since each puts back the lookup it found.
ScopedOpenDatabaseLookup::~ScopedOpenDatabaseLookup()
{
    InstalledLookup() = std::move(m_previous);
}

} // namespace zr::section

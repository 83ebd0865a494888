/*
 * Wraps GDAL's global and per-thread state in scoped objects: constructors and Set change it,
 * destructors put it back, so an object must be destroyed on the thread that used it.
 */
#include "platform/gdal/ZrGdal.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>

#include <mutex>

namespace zr::gdal {

void RegisterDrivers()
{
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

ThreadConfig::~ThreadConfig()
{
    // Newest first: a key set twice has two saved entries, and the oldest value must be restored
    // last.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        CPLSetThreadLocalConfigOption(it->first.c_str(), it->second.has ? it->second.value.c_str() : nullptr);
}

void ThreadConfig::Set(const std::string& key, const char* value)
{
    Old old;
    if (const char* v = CPLGetThreadLocalConfigOption(key.c_str(), nullptr)) {
        old.has = true;
        old.value = v;
    }
    m_saved.emplace_back(key, std::move(old));
    CPLSetThreadLocalConfigOption(key.c_str(), value);
}

QuietErrors::QuietErrors()
{
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Clears an earlier error so that Last does not report it.
    CPLErrorReset();
}

QuietErrors::~QuietErrors() { CPLPopErrorHandler(); }

QString QuietErrors::Last() { return QString::fromUtf8(CPLGetLastErrorMsg()).trimmed(); }

} // namespace zr::gdal

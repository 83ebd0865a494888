#pragma once
// GDAL as the program uses it everywhere: the drivers are registered once,
// for the whole run, and never torn down (a later grid, contour or import
// needs them); settings a reader needs are given to the calling thread for
// one call only; GDAL's errors are kept for the message instead of printed.
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace zr::gdal {

// Registers every GDAL and OGR driver, once per run; safe from any thread.
void RegisterDrivers();

// GDAL configuration options set for the calling thread while the object
// lives; the earlier values (or their absence) come back when it goes.
class ThreadConfig {
public:
    ThreadConfig() = default;
    ~ThreadConfig();
    ThreadConfig(const ThreadConfig&) = delete;
    ThreadConfig& operator=(const ThreadConfig&) = delete;

    // `value` null removes the option for this thread while the object lives.
    void Set(const std::string& key, const char* value);

private:
    struct Old {
        bool has = false;
        std::string value;
    };
    std::vector<std::pair<std::string, Old>> m_saved;
};

// GDAL's error messages are collected, not printed, while the object lives.
class QuietErrors {
public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
    // The last error GDAL reported on this thread, trimmed; empty when none.
    static QString Last();
};

} // namespace zr::gdal

#pragma once
// The last line of a benchmark: the key=value figures the tooling reads. A
// figure that could not be measured (its peer is missing or failed, its part
// failed or was not asked for) reads "key=unmeasured" instead of a number
// that would pass for a measurement, and stderr says which and why.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class BenchSummary {
public:
    // A negative or non-finite value is unmeasured; `reason` is what stderr
    // says about it (the part's own messages above tell more).
    BenchSummary& Add(const char* key, double value, int decimals, const char* reason = nullptr)
    {
        std::string text = key;
        text += '=';
        if (value >= 0 && std::isfinite(value)) {
            char number[64];
            std::snprintf(number, sizeof number, "%.*f", decimals, value);
            text += number;
        } else {
            text += "unmeasured";
            m_unmeasured.emplace_back(key, reason ? reason : "its part failed or its peer is missing; see above");
        }
        m_figures.push_back(std::move(text));
        return *this;
    }

    // Prints the line on stdout and one line per unmeasured figure on stderr.
    void Print() const
    {
        for (const auto& [key, reason] : m_unmeasured)
            std::fprintf(stderr, "%s: unmeasured: %s\n", key.c_str(), reason.c_str());
        std::fflush(stderr);
        std::string line;
        for (const std::string& figure : m_figures) {
            if (!line.empty())
                line += ' ';
            line += figure;
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

private:
    std::vector<std::string> m_figures;
    std::vector<std::pair<std::string, std::string>> m_unmeasured;
};

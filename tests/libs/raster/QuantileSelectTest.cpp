// Class boundaries at quantiles found by selection: the same as the sorting
// maker for every kind of value set, the buckets split for clustered values
// included.
#include "libs/raster/ColorTemplate.h"
#include "libs/raster/QuantileSelect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr double kSkipped = 4294967295.0;

TEST(QuantileSelect, SameBoundariesAsSortingForEveryKindOfValues)
{
    std::mt19937 random(11);
    std::normal_distribution<double> field(50000.0, 40.0);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    struct Case {
        const char* what;
        std::size_t n;
        std::function<double(std::size_t)> make;
    };
    const Case cases[] = {
        // Hundreds of thousands of values within a few hundred units: one
        // bucket holds them all and is split.
        {"clustered field", 150000, [&](std::size_t) { return field(random); }},
        // Runs of one value, as flat stretches of a grid give.
        {"clustered runs", 150000, [&, last = 0.0](std::size_t i) mutable {
             if (i % 40 == 0)
                 last = std::floor(field(random) * 4) / 4;
             return last;
         }},
        {"clustered around zero", 150000, [&](std::size_t) { return field(random) - 50000.0; }},
        {"wide spread", 150000, [&](std::size_t) { return wide(random); }},
        {"one value", 100000, [](std::size_t) { return 7.5; }},
        {"few values", 5, [](std::size_t i) { return double(i % 3); }},
        {"with skipped values", 100000, [&](std::size_t i) { return i % 5 == 0 ? kSkipped : field(random); }},
    };
    for (const Case& c : cases)
        for (const int count : {1, 2, 16, 255}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << count << " classes");
            std::vector<double> values(c.n);
            for (std::size_t i = 0; i < c.n; ++i)
                values[i] = c.make(i);
            std::vector<double> kept;
            for (double v : values)
                if (v != kSkipped)
                    kept.push_back(v);
            std::vector<double> expected, got{42.0};
            zr::MakeQuantileLevels(kept, count, expected);
            zr::SelectQuantileLevels(values.data(), values.size(), [](double v) { return v != kSkipped; }, count, got);
            EXPECT_EQ(got, expected);
            // Counted in ranges (as a thread pool splits the passes): runs
            // cut at range ends, groups met first in a later range.
            for (const std::size_t grain : {c.n / 5 + 1, c.n / 2 + 1}) {
                std::vector<double> split;
                zr::SelectQuantileLevels(values.data(), values.size(), [](double v) { return v != kSkipped; }, count,
                                         split, grain);
                EXPECT_EQ(split, expected) << "ranges of " << grain;
            }
        }

    // Nothing accepted leaves the boundaries as they were.
    const std::vector<double> none{kSkipped, kSkipped};
    std::vector<double> untouched{1.0, 2.0};
    zr::SelectQuantileLevels(none.data(), none.size(), [](double v) { return v != kSkipped; }, 4, untouched);
    EXPECT_EQ(untouched, (std::vector<double>{1.0, 2.0}));
}

} // namespace

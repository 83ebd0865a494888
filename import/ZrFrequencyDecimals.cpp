#include "import/ZrFrequencyDecimals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zr {

int FourDigitDecimals(double smallest, int maximum)
{
    if (!std::isfinite(smallest) || !(smallest > 0.0))
        return 2;
    // The decimal exponent of the value as it shows with four significant
    // digits: 0.0099996 shows as 0.01000, exponent -2.
    char text[32];
    std::snprintf(text, sizeof text, "%.3e", smallest);
    const char* e = std::strchr(text, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    return std::clamp(3 - exponent, 2, std::max(2, maximum));
}

} // namespace zr

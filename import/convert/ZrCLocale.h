#pragma once
// The C locale on this thread for the life of the object: numbers and
// dates formatted by the readers of workbooks and Access files come with a
// decimal point whatever the user's locale.
#include <clocale>
#include <locale.h>

namespace zr::convert {

class ScopedCLocale {
public:
    ScopedCLocale()
    {
        m_c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        if (m_c)
            m_old = uselocale(m_c);
    }
    ~ScopedCLocale()
    {
        if (m_c) {
            uselocale(m_old);
            freelocale(m_c);
        }
    }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_c = locale_t(nullptr);
    locale_t m_old = locale_t(nullptr);
};

} // namespace zr::convert

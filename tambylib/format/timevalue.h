// The parts of a time value (TAMBY_TIME) that the library and the writer both check.
#ifndef TAMBYLIB_FORMAT_TIMEVALUE_H
#define TAMBYLIB_FORMAT_TIMEVALUE_H

#include <windows.h>

namespace tambyfmt {

constexpr DWORD kHundredthsPerDay = 24UL * 60 * 60 * 100;

inline bool IsValidDate(DWORD year, DWORD month, DWORD day)
{
    static const BYTE kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= static_cast<DWORD>(kDays[month - 1] + (month == 2 && leap ? 1 : 0));
}

}  // namespace tambyfmt

#endif

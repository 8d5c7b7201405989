// The settings file tamby.ini and the text conversions around it: the file is found
// through TAMBY_INI or beside the library, read with the wide API, and its texts are
// handed out as UTF-8.
#ifndef TAMBYLIB_LIB_SETTINGS_H
#define TAMBYLIB_LIB_SETTINGS_H

#include <string>

#include "runtime.h"
#include "tambylib/format/codepages.h"

namespace tamby {

using tambyfmt::Utf8ToWide;
using tambyfmt::WideToUtf8;

// Reads every setting that is fixed while the run time runs.
void LoadSettings(Settings* settings);

// One value of the settings file; false when absent or empty.
bool ReadSetting(const Settings& settings, const wchar_t* section, const std::wstring& name, std::wstring* value);

// A folder joined with a relative path; an absolute path is returned as it is.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& path);
bool IsAbsolutePath(const std::wstring& path);

}  // namespace tamby

#endif

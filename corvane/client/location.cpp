// servicesGetTamby and servicesGetPivraComponentsDir: the client program from the
// registry's version keys or the profile file, and the shared components directories.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "location.h"
#include "corvane/foundation/boundedtext.h"
#include "corvane/foundation/ini.h"
#include "corvane/foundation/limits.h"
#include "corvane/foundation/res.h"
#include "corvane/foundation/services.h"
#include "corvane/resources/resource.h"
#include "registrytext.h"

// The product key: last component of the client's registry key and the key name in
// the profile section. The only fixed text not taken from the string table.
static const char kProductKey[] = "Tamby";

// Formats a resource format with two texts into out (PATH_BUFFER_SIZE bytes). A
// result that does not fit is refused and out is left as it was.
static bool FormatPath(char* out, const char* format, const char* first, const char* second)
{
    char joined[FORMAT_OUTPUT_SIZE];
    int length = wsprintfA(joined, format, first, second);
    if (length < 0 || length >= PATH_BUFFER_SIZE)
        return false;
    memcpy(out, joined, length + 1);
    return true;
}

static void TrimTwoBackslashes(char* text)
{
    servicesTrimBackslash(text);
    servicesTrimBackslash(text);
}

namespace {

struct LocationStrings {
    char keyFormat[RESOURCE_STRING_SIZE];
    char pathValue[RESOURCE_STRING_SIZE];
    char nameValue[RESOURCE_STRING_SIZE];
    char joinFormat[RESOURCE_STRING_SIZE];
    char profileFile[RESOURCE_STRING_SIZE];
    char profileSection[RESOURCE_STRING_SIZE];

    bool Load(res* strings)
    {
        return strings->resLoadString(IDS_PRODUCT_KEY_FORMAT, keyFormat) &&
               strings->resLoadString(IDS_VALUE_PATH, pathValue) &&
               strings->resLoadString(IDS_VALUE_NAME, nameValue) &&
               strings->resLoadString(IDS_JOIN_FORMAT, joinFormat) &&
               strings->resLoadString(IDS_PROFILE_FILE, profileFile) &&
               strings->resLoadString(IDS_PROFILE_SECTION, profileSection);
    }
};

// The profile object is terminated on every path; the object itself lives on the stack.
struct ProfileGuard {
    ini profile;
    ~ProfileGuard() { profile.iniTerminate(); }
};

}  // namespace

// Takes one version subkey: its "Path" and "Name" joined replace result. A subkey
// that does not open or lacks a value leaves result as it was; a joined path that
// would not fit empties it, so that a cut path is never taken.
static void TakeVersion(HKEY tamby, const char* version, const LocationStrings& s, char* result)
{
    RegistryKey key;
    if (!key.Open(version, tamby))
        return;
    char path[PATH_BUFFER_SIZE];
    char name[PATH_BUFFER_SIZE];
    if (!ReadRegistryText(key.Get(), s.pathValue, path) || !ReadRegistryText(key.Get(), s.nameValue, name))
        return;
    TrimTwoBackslashes(path);
    if (!FormatPath(result, s.joinFormat, path, name))
        result[0] = '\0';
}

// The number a version subkey's name starts with, read as a decimal floating-point
// reader does: white space skipped, then the longest prefix of sign, digits, point,
// fraction and exponent; 0 without one. Hexadecimal and "inf" or "nan" forms are
// not numbers here.
static double VersionNumber(const char* name)
{
    const char* at = name;
    while (*at == ' ' || (*at >= '\t' && *at <= '\r'))
        ++at;
    const char* start = at;
    if (*at == '+' || *at == '-')
        ++at;
    const char* digits = at;
    while (*at >= '0' && *at <= '9')
        ++at;
    bool whole = at > digits;
    bool fraction = false;
    if (*at == '.') {
        const char* after = at + 1;
        while (*after >= '0' && *after <= '9')
            ++after;
        fraction = after > at + 1;
        if (whole || fraction)
            at = after;
    }
    if (!whole && !fraction)
        return 0.0;
    if (*at == 'e' || *at == 'E') {
        const char* exponent = at + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        const char* exponentDigits = exponent;
        while (*exponent >= '0' && *exponent <= '9')
            ++exponent;
        if (exponent > exponentDigits)
            at = exponent;
    }
    char number[256];
    size_t length = static_cast<size_t>(at - start);
    if (length >= sizeof number)
        return 0.0;
    memcpy(number, start, length);
    number[length] = '\0';
    return strtod(number, nullptr);
}

// The subkey with the highest version number wins. The best so far is kept as a
// float and compared with each name's double: an equal number is taken again only
// when its float rounding lies below it. This comparison is part of the behaviour.
static int SearchVersions(HKEY tamby, const LocationStrings& s, char* result)
{
    float best = 0.0f;
    for (DWORD index = 0;; ++index) {
        char version[256];
        DWORD size = sizeof version;
        if (RegEnumKeyExA(tamby, index, version, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        double number = VersionNumber(version);
        if (!(number > best))
            continue;
        best = static_cast<float>(number);
        TakeVersion(tamby, version, s, result);
    }
    return servicesDoesFileExist(result, 1);
}

// "Tamby" of the "Pivra Applications" section of Pivra.ini in the Windows directory;
// what follows the first space (arguments) is dropped.
static int SearchProfile(const LocationStrings& s, char* result)
{
    char windows[PATH_BUFFER_SIZE];
    UINT length = GetWindowsDirectoryA(windows, sizeof windows);
    if (length == 0 || length >= sizeof windows)
        return 0;
    char profileName[PATH_BUFFER_SIZE];
    if (!FormatPath(profileName, s.joinFormat, windows, s.profileFile))
        return 0;

    ProfileGuard guard;
    if (!guard.profile.iniInitialize(profileName))
        return 0;
    if (!guard.profile.iniGetEntry(s.profileSection, kProductKey, result))
        return 0;
    char* at = result;
    while (*at && *at != ' ')
        at = CharNextA(at);
    *at = '\0';
    return servicesDoesFileExist(result, 1);
}

int servicesGetTamby(char* result, int searchProfile)
{
    res* strings = nullptr;
    if (!result || !servicesGetServicesRes(&strings))
        return 0;
    LocationStrings s;
    if (!s.Load(strings))
        return 0;

    result[0] = '\0';
    char keyName[FORMAT_OUTPUT_SIZE];
    wsprintfA(keyName, s.keyFormat, kProductKey);

    RegistryKey tamby;
    if (tamby.Open(keyName))
        return SearchVersions(tamby.Get(), s, result);
    if (!searchProfile)
        return 0;
    return SearchProfile(s, result);
}

int servicesGetPivraComponentsDir(char* localDir, char* networkDir)
{
    res* strings = nullptr;
    if (!localDir || !networkDir || !servicesGetServicesRes(&strings))
        return 0;
    char keyName[RESOURCE_STRING_SIZE];
    char localValue[RESOURCE_STRING_SIZE];
    char networkValue[RESOURCE_STRING_SIZE];
    if (!strings->resLoadString(IDS_COMPONENTS_KEY, keyName) ||
        !strings->resLoadString(IDS_VALUE_LOCAL_PATH, localValue) ||
        !strings->resLoadString(IDS_VALUE_NETWORK_PATH, networkValue))
        return 0;

    RegistryKey key;
    if (!key.Open(keyName))
        return 0;
    int found = 0;
    char value[PATH_BUFFER_SIZE];
    const char* names[] = {localValue, networkValue};
    char* outs[] = {localDir, networkDir};
    for (int i = 0; i < 2; ++i) {
        value[0] = '\0';
        if (!ReadRegistryText(key.Get(), names[i], value))
            continue;
        TrimTwoBackslashes(value);
        lstrcpyA(outs[i], value);
        found = 1;
    }
    return found;
}

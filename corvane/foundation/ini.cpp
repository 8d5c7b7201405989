// ini: a private profile file through the Win32 profile functions. Key lists of a
// section are read into a global block that grows until the whole list fits.
#include <windows.h>

#include <cstring>

#include "ini.h"
#include "pinlayout.h"
#include "textcursor.h"

ini::ini() : readOnly(0), keyList(nullptr), keyCursor(nullptr)
{
    CORVANE_PIN_SIZE(ini, 284);
    CORVANE_PIN_OFFSET(ini, fileName, 12);
    CORVANE_PIN_OFFSET(ini, readOnly, 272);
    CORVANE_PIN_OFFSET(ini, keyList, 276);
    CORVANE_PIN_OFFSET(ini, keyCursor, 280);
    fileName[0] = '\0';
}

ini::~ini() {}

CORVANE_DEFINE_DELETING_DESTRUCTOR(ini)

int ini::Validate() const
{
    if (fileName[0] == '\0')
        return 0;
    return base::Validate();
}

int ini::iniInitialize(char* name)
{
    if (!name)
        return Validate();
    // A name that does not fit the buffer is refused; the object stays as it was.
    if (!memchr(name, '\0', PATH_BUFFER_SIZE))
        return 0;
    initialisedFlag = 1;
    lstrcpynA(fileName, name, PATH_BUFFER_SIZE);

    OFSTRUCT opened = {};
    opened.cBytes = sizeof opened;
    // A missing file is writable: the profile functions create it on the first write.
    if (OpenFile(fileName, &opened, OF_EXIST) == HFILE_ERROR)
        return Validate();
    HFILE file = OpenFile(fileName, &opened, OF_READWRITE);
    if (file == HFILE_ERROR)
        readOnly = 1;
    else
        _lclose(file);
    return Validate();
}

void ini::ReleaseKeys()
{
    if (keyList)
        GlobalFree(keyList);
    keyList = nullptr;
    keyCursor = nullptr;
}

int ini::iniTerminate()
{
    terminatedFlag = 1;
    if (!base::Validate())
        return 0;
    ReleaseKeys();
    return 1;
}

int ini::iniFirstEntry(const char* section, char* key)
{
    if (!Validate() || !section || !key)
        return 0;
    for (DWORD size = INI_KEY_LIST_STEP;; size += INI_KEY_LIST_STEP) {
        ReleaseKeys();
        char* list = static_cast<char*>(GlobalAlloc(GMEM_FIXED, size));
        if (!list)
            return 0;
        const DWORD copied = GetPrivateProfileStringA(section, nullptr, "", list, size, fileName);
        // size - 2 means the list was cut to fit.
        if (copied == size - 2 && size <= MAXDWORD - INI_KEY_LIST_STEP) {
            GlobalFree(list);
            continue;
        }
        // The list ends in an empty key inside the block, whatever the API left there.
        list[size - 2] = '\0';
        list[size - 1] = '\0';
        keyList = list;
        keyCursor = list;
        return HandOutKey(key);
    }
}

int ini::HandOutKey(char* key)
{
    if (!keyList || !keyCursor || !key)
        return 0;
    const char* end = keyList + GlobalSize(keyList);
    TextCursor walk(keyCursor, end);
    if (walk.AtEnd())
        return 0;
    lstrcpynA(key, keyCursor, INI_KEY_SIZE);
    // A key cut at the limit keeps no half of a character.
    key[WholeCharacterLength(key, lstrlenA(key))] = '\0';
    while (!walk.AtEnd())
        walk.Next();
    const char* next = walk.Position() < end ? walk.Position() + 1 : end - 1;
    keyCursor = keyList + (next - keyList);
    return 1;
}

int ini::iniNextEntry(char* key)
{
    if (!Validate())
        return 0;
    if (HandOutKey(key))
        return 1;
    ReleaseKeys();
    return 0;
}

int ini::iniGetEntry(const char* section, const char* key, char* value) const
{
    if (!Validate() || !value)
        return 0;
    return GetPrivateProfileStringA(section, key, "", value, INI_VALUE_SIZE, fileName) > 0;
}

int ini::iniSetEntry(const char* section, const char* key, const char* value) const
{
    if (!Validate() || readOnly)
        return 0;
    return WritePrivateProfileStringA(section, key, value, fileName) ? 1 : 0;
}

int ini::iniDeleteSection(const char* section) const
{
    if (!Validate() || readOnly)
        return 0;
    return iniSetEntry(section, nullptr, nullptr);
}

int ini::iniDeleteEntry(const char* section, const char* key) const
{
    if (!Validate() || readOnly)
        return 0;
    return iniSetEntry(section, key, nullptr);
}

CORVANE_MSVC_VTABLE("??_7ini@@6B@", "_ZTV3ini");

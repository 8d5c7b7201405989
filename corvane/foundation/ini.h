// ini: one private profile file (sections of key=value lines) read, enumerated and
// written through the Win32 private-profile functions; writes are refused when the
// file exists but cannot be opened for writing.
#ifndef CORVANE_INI_H
#define CORVANE_INI_H

#include "base.h"
#include "limits.h"

class CORVANE_API ini : public base {
public:
    ini();
    ~ini();
    CORVANE_DELETING_DESTRUCTOR(ini)
    int Validate() const override;

    int iniInitialize(char* fileName);
    int iniTerminate();
    // key receives at most 63 bytes and the terminator (INI_KEY_SIZE).
    int iniFirstEntry(const char* section, char* key);
    int iniNextEntry(char* key);
    // value holds INI_VALUE_SIZE bytes; an empty value and a missing key both give 0.
    int iniGetEntry(const char* section, const char* key, char* value) const;
    int iniSetEntry(const char* section, const char* key, const char* value) const;
    int iniDeleteSection(const char* section) const;
    int iniDeleteEntry(const char* section, const char* key) const;

protected:
    char fileName[PATH_BUFFER_SIZE];
    int readOnly;
    char* keyList;    // GlobalAlloc block: NUL-terminated keys, ended by an empty one
    char* keyCursor;  // next key to hand out

private:
    void ReleaseKeys();
    int HandOutKey(char* key);
};

#endif

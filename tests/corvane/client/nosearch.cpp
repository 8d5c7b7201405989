// A client library for tests that exports every name Corvane binds except TBXSearch.
// Each function answers success and does nothing; the library must be refused
// before any of them is called.
#include "corvane/client/tambyapi.h"

extern "C" {

STATUS WINAPI TambyInit(void) { return TAMBY_OK; }
STATUS WINAPI TambyTerm(void) { return TAMBY_OK; }
STATUS WINAPI TBXDbOpen(const char*, DBHANDLE*) { return TAMBY_OK; }
STATUS WINAPI TBXDbClose(DBHANDLE) { return TAMBY_OK; }
STATUS WINAPI TBXDbGetSpecialNoteID(DBHANDLE, WORD, NOTEID*) { return TAMBY_OK; }
STATUS WINAPI TBXDbReadObject(DBHANDLE, NOTEID, DWORD, DWORD, MEMHANDLE*) { return TAMBY_OK; }
STATUS WINAPI OSMemAlloc(WORD, DWORD, MEMHANDLE*) { return TAMBY_OK; }
STATUS WINAPI OSMemRealloc(MEMHANDLE, DWORD) { return TAMBY_OK; }
STATUS WINAPI OSMemFree(MEMHANDLE) { return TAMBY_OK; }
void* WINAPI OSLockObject(MEMHANDLE) { return nullptr; }
BOOL WINAPI OSUnlockObject(MEMHANDLE) { return TRUE; }
STATUS WINAPI OSPathNetConstruct(const char*, const char*, const char*, char*) { return TAMBY_OK; }
BOOL WINAPI OSGetEnvironmentString(const char*, char*, WORD) { return FALSE; }
WORD WINAPI OSGetDataDirectory(char*) { return 0; }
STATUS WINAPI NSGetServerList(const char*, MEMHANDLE*) { return TAMBY_OK; }
STATUS WINAPI DNAbbreviate(DWORD, const char*, const char*, char*, WORD, WORD*) { return TAMBY_OK; }
STATUS WINAPI TBXGetSummaryValue(const void*, const char*, char*, WORD) { return TAMBY_OK; }
WORD WINAPI OSLoadString(HMODULE, STATUS, char*, WORD) { return 0; }
WORD WINAPI OSTranslate(WORD, const char*, WORD, char*, WORD) { return 0; }
STATUS WINAPI OSPathNetParse(const char*, char*, char*, char*) { return TAMBY_OK; }

}

// The calls of the installed client library that the host makes itself, to word why a
// database does not open (openstatus.*) and to list its views (viewlist.*), and the
// statuses it tells apart. TambyDesignName is the stand-in client's own. The
// host is built against no header of the libraries but corvane_tessik.h, so it declares
// what it binds by name here; HostClientCalls checks each against the client interface.
#ifndef HOST_CLIENTCALLS_H
#define HOST_CLIENTCALLS_H

#include <windows.h>

namespace host {
namespace client {

using Status = WORD;  // 0 = success
using DatabaseHandle = DWORD;

constexpr Status kOk = 0;
constexpr Status kFileNotFound = 0x0103;
constexpr Status kCorrupt = 0x0205;
constexpr Status kUnknownServer = 0x020A;
constexpr Status kPathTooLong = 0x020B;
constexpr Status kFileIo = 0x020E;
constexpr Status kNotFound = 0x0206;

constexpr WORD kTranslateToClient = 0;    // OSTranslate's modes: ANSI to the client's UTF-8
constexpr WORD kTranslateFromClient = 1;  // and back
constexpr WORD kDesignName = 1;           // TambyDesignName's kinds
constexpr WORD kDesignAlias = 2;
using NoteId = DWORD;

using TambyInitProc = Status(WINAPI*)();
using TambyTermProc = Status(WINAPI*)();
using OSPathNetConstructProc = Status(WINAPI*)(const char* port, const char* server, const char* file, char* out);
using OSTranslateProc = WORD(WINAPI*)(WORD mode, const char* in, WORD length, char* out, WORD size);
using TBXDbOpenProc = Status(WINAPI*)(const char* path, DatabaseHandle* db);
using TBXDbCloseProc = Status(WINAPI*)(DatabaseHandle db);
using TambyDesignNameProc = Status(WINAPI*)(DatabaseHandle db, DWORD index, NoteId* id, WORD* kind, char* out,
                                            WORD size, WORD* length);

}  // namespace client
}  // namespace host

#endif

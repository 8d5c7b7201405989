// The six calls of the installed client library that the host makes itself, to word
// why a database does not open (openstatus.*), and the statuses it tells apart. The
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

constexpr WORD kTranslateToClient = 0;  // OSTranslate's mode: ANSI to the client's UTF-8

using TambyInitProc = Status(WINAPI*)();
using TambyTermProc = Status(WINAPI*)();
using OSPathNetConstructProc = Status(WINAPI*)(const char* port, const char* server, const char* file, char* out);
using OSTranslateProc = WORD(WINAPI*)(WORD mode, const char* in, WORD length, char* out, WORD size);
using TBXDbOpenProc = Status(WINAPI*)(const char* path, DatabaseHandle* db);
using TBXDbCloseProc = Status(WINAPI*)(DatabaseHandle db);

}  // namespace client
}  // namespace host

#endif

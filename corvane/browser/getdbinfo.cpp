// GetDBInfoFromDesktop: the export the host calls to let the user pick a database.
#include <windows.h>

extern "C" int WINAPI GetDBInfoFromDesktop(char* server, unsigned long serverLength,
                                           char* file, unsigned long fileLength)
{
    (void)server; (void)serverLength; (void)file; (void)fileLength;
    return 0;
}

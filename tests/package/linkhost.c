/* A host that links Tessik.dll through an import library (no LoadLibrary): imports one
 * view of a local database and prints its range, a row a line, cells between bars. */
#include <stdio.h>

#include "corvane_tessik.h"

int main(int argc, char** argv)
{
    DWORD columns = 0, rows = 0, x, y;
    ViewCellTable* table = NULL;
    int result;
    if (argc != 3) {
        fputs("usage: linkhost FILE VIEW\n", stderr);
        return 100;
    }
    result = MakeRangeFromView("", argv[1], argv[2], &columns, &rows);
    if (result == TESSIK_OK)
        result = GetViewEntry(&table);
    if (result == TESSIK_OK) {
        printf("%lu columns, %lu rows\n", (unsigned long)columns, (unsigned long)rows);
        for (y = 1; y <= rows; ++y) {
            for (x = 1; x <= columns; ++x) {
                const char* cell = table->slots[(x - 1) * rows + (y - 1)];
                printf("%s%s", x > 1 ? "|" : "", cell ? cell : "(none)");
            }
            printf("\n");
        }
    }
    TermTessik();
    return result;
}

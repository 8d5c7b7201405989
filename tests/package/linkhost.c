/* A host that links Tessik's exports (no LoadLibrary): imports one view of a local
 * database twice, first on a thread of its own, then on the main thread, and prints
 * the second range, a row a line, cells between bars; the exit code is the first
 * result that is not 0, or 101 when the two ranges differ in size. */
#include <stdio.h>

#include "corvane_tessik.h"

struct Import {
    const char* file;
    const char* view;
    DWORD columns, rows;
    int result;
    int print;
};

static DWORD WINAPI RunImport(void* parameter)
{
    struct Import* import = (struct Import*)parameter;
    ViewCellTable* table = NULL;
    DWORD x, y;
    import->result = MakeRangeFromView("", import->file, import->view, &import->columns, &import->rows);
    if (import->result == TESSIK_OK)
        import->result = GetViewEntry(&table);
    if (import->result == TESSIK_OK && import->print) {
        printf("%lu columns, %lu rows\n", (unsigned long)import->columns, (unsigned long)import->rows);
        for (y = 1; y <= import->rows; ++y) {
            for (x = 1; x <= import->columns; ++x) {
                const char* cell = table->slots[(x - 1) * import->rows + (y - 1)];
                printf("%s%s", x > 1 ? "|" : "", cell ? cell : "(none)");
            }
            printf("\n");
        }
    }
    TermTessik();
    return 0;
}

int main(int argc, char** argv)
{
    struct Import first = {0}, second = {0};
    HANDLE thread;
    if (argc != 3) {
        fputs("usage: linkhost FILE VIEW\n", stderr);
        return 100;
    }
    first.file = second.file = argv[1];
    first.view = second.view = argv[2];
    second.print = 1;
    thread = CreateThread(NULL, 0, RunImport, &first, 0, NULL);
    if (!thread || WaitForSingleObject(thread, INFINITE) != WAIT_OBJECT_0)
        return 102;
    CloseHandle(thread);
    if (first.result != TESSIK_OK)
        return first.result;
    RunImport(&second);
    if (second.result != TESSIK_OK)
        return second.result;
    return first.columns == second.columns && first.rows == second.rows ? 0 : 101;
}

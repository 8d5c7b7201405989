// desktopkeeper: holds a Wine prefix's desktop open while programs run there. Wine
// closes a desktop a second after its last user leaves, and the next program that needs
// one starts a new desktop process, which inherits that program's output and holds it
// open after the program ends. winerun.sh runs one keeper per prefix, detached: it
// starts the desktop process with this program's (empty) output, prints "ready", and
// stays a user of the desktop until its input ends.
#include <windows.h>

#include <cstdio>

int main()
{
    if (!GetDesktopWindow())
        return 1;
    printf("ready\n");
    fflush(stdout);
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    return 0;
}

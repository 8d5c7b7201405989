// The program file of the sample client installation: the browser only checks that it
// exists; run, it says what it is.
#include <cstdio>

int main()
{
    std::printf("Tamby sample client (replacement installation).\n"
                "Its databases are read through TAMBYLIB.dll in this folder; tamby.ini names its\n"
                "data folder and servers. Use sheethost to browse and import them.\n");
    return 0;
}

// desktop: its two-phase lifecycle, the page slots, and loading and binding the
// client library. The page records themselves are made and released by the
// workspace reader (desktopread.cpp).
#include "desktop.h"

#include "corvane/foundation/boundedtext.h"
#include "corvane/foundation/limits.h"
#include "corvane/foundation/res.h"
#include "corvane/foundation/services.h"
#include "corvane/resources/resource.h"
#include "entrypoints.h"
#include "location.h"

// GetCurrentDirectoryA buffer for the directory saved around the components attempts.
static const DWORD kSavedDirectorySize = 520;
// Room for a directory, the components fragment and the library name together.
static const int kLibraryPathSize = PATH_BUFFER_SIZE + 2 * RESOURCE_STRING_SIZE;

desktop::desktop() : resources(nullptr), library(nullptr), bound(0)
{
    for (desktoppage*& page : pages)
        page = nullptr;
}

desktop::~desktop() {}

CORVANE_DEFINE_DELETING_DESTRUCTOR(desktop)

int desktop::IsReady() const
{
    return resources && Validate();
}

int desktop::desktopInitialize(res* owner)
{
    terminatedFlag = 0;
    initialisedFlag = 1;
    if (!owner)
        return 0;
    resources = owner;
    return IsReady();
}

int desktop::desktopTerminate()
{
    terminatedFlag = 1;
    if (!Validate())
        return 0;
    resources = nullptr;
    DestroyPages();
    if (!bound)
        return 0;
    tambyEntryPoints.TambyTerm();
    FreeLibrary(library);
    library = nullptr;
    bound = 0;
    return 1;
}

int desktop::desktopPrepare()
{
    if (!IsReady())
        return 0;
    if (!bound)
        desktopLoadLibrary();
    return 1;
}

desktoppage* desktop::desktopGetPage(int index)
{
    if (index < 0 || index >= DESKTOP_MAX_PAGES)
        return nullptr;
    return pages[index];
}

// directory (trailing backslash removed) + fragment becomes the current directory,
// and the alternative library is loaded from there.
static HMODULE LoadFromDirectory(const char* directory, const char* fragment, const char* alternative)
{
    char path[kLibraryPathSize];
    lstrcpynA(path, directory, PATH_BUFFER_SIZE);
    servicesTrimBackslash(path);
    if (!AppendText(path, sizeof path, fragment))
        return nullptr;
    SetCurrentDirectoryA(path);
    if (!AppendText(path, sizeof path, alternative))
        return nullptr;
    return LoadLibraryA(path);
}

// The alternative library from the local, then the network components directory,
// then by its bare name. The caller's current directory is restored before the bare
// name is tried; when it cannot be saved it is never changed.
HMODULE desktop::LoadFromComponents(const char* fragment, const char* alternative)
{
    char localDir[PATH_BUFFER_SIZE] = "";
    char networkDir[PATH_BUFFER_SIZE] = "";
    if (!servicesGetPivraComponentsDir(localDir, networkDir))
        return nullptr;

    char saved[kSavedDirectorySize];
    DWORD savedLength = GetCurrentDirectoryA(sizeof saved, saved);
    HMODULE module = nullptr;
    if (savedLength > 0 && savedLength < sizeof saved) {
        module = LoadFromDirectory(localDir, fragment, alternative);
        if (!module)
            module = LoadFromDirectory(networkDir, fragment, alternative);
        SetCurrentDirectoryA(saved);
    }
    if (!module)
        module = LoadLibraryA(alternative);
    return module;
}

int desktop::desktopLoadLibrary()
{
    if (!IsReady())
        return 0;
    if (bound)
        return 1;
    char libraryFormat[RESOURCE_STRING_SIZE];
    char alternative[RESOURCE_STRING_SIZE];
    char fragment[RESOURCE_STRING_SIZE];
    if (!resources->resLoadString(IDS_LIBRARY_FORMAT, libraryFormat) ||
        !resources->resLoadString(IDS_ALTERNATIVE_LIBRARY, alternative) ||
        !resources->resLoadString(IDS_COMPONENTS_FRAGMENT, fragment))
        return 0;

    char program[PATH_BUFFER_SIZE] = "";
    if (!servicesGetTamby(program, 1))
        return 0;
    servicesTrimToPath(program);

    char libraryPath[FORMAT_OUTPUT_SIZE];
    wsprintfA(libraryPath, libraryFormat, program);
    HMODULE module = LoadLibraryA(libraryPath);
    if (!module)
        module = LoadFromComponents(fragment, alternative);
    if (!module)
        return 0;

    // Bound into a table of its own first, so that a refused library never leaves
    // the process's table pointing into it.
    EntryPointTable table;
    if (!BindEntryPoints(module, &table)) {
        FreeLibrary(module);
        return 0;
    }
    if (table.TambyInit() != TAMBY_OK) {
        FreeLibrary(module);
        return 0;
    }
    tambyEntryPoints = table;
    library = module;
    bound = 1;
    return 1;
}

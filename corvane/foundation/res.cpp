// res: a module's string table and bitmaps, borrowed or loaded by path.
#include <windows.h>

#include "pinlayout.h"
#include "res.h"
#include "services.h"

namespace {
const COLORREF LIGHT_GREY = RGB(192, 192, 192);
}

res::res() : module(nullptr), ownsModule(0)
{
    CORVANE_PIN_SIZE(res, 20);
    CORVANE_PIN_OFFSET(res, module, 12);
    CORVANE_PIN_OFFSET(res, ownsModule, 16);
}

res::~res() {}

CORVANE_DEFINE_DELETING_DESTRUCTOR(res)

int res::Validate() const
{
    if (!module)
        return 0;
    return base::Validate();
}

int res::resInitialize(void* instance)
{
    terminatedFlag = 0;
    initialisedFlag = 1;
    if (instance) {
        module = instance;
        ownsModule = 0;
    }
    return Validate();
}

int res::resInitialize(const char* path)
{
    terminatedFlag = 0;
    initialisedFlag = 1;
    if (path) {
        // A failed load stores null, which the closing Validate reports as 0.
        module = LoadLibraryA(path);
        ownsModule = 1;
    }
    return Validate();
}

int res::resTerminate()
{
    // Only the base test: the full Validate fails without a module and would return before the
    // flag is set.
    if (!base::Validate())
        return 0;
    terminatedFlag = 1;
    if (ownsModule && module) {
        FreeLibrary(static_cast<HMODULE>(module));
        // Cleared so that a second call cannot free the library again; a borrowed handle stays in
        // place.
        module = nullptr;
    }
    return 0;
}

void* res::resGetInstance() const
{
    return module;
}

int res::resLoadBitmap(int id, void** bitmap, int colorize)
{
    if (!Validate() || id == 0 || !bitmap)
        return 0;
    // The mask keeps the 16 bits that MAKEINTRESOURCEA carries: id 65636 loads bitmap 100.
    HBITMAP loaded = LoadBitmapA(static_cast<HINSTANCE>(module), MAKEINTRESOURCEA(id & 0xFFFF));
    *bitmap = loaded;
    // The caller's pointer is already written, so a failed load leaves null there.
    if (!loaded)
        return 0;
    if (colorize)
        servicesColorizeBitmap(loaded, LIGHT_GREY, GetSysColor(COLOR_BTNFACE));
    return 1;
}

int res::resLoadString(int id, char* buffer)
{
    if (!Validate() || id == 0 || !buffer)
        return 0;
    // LoadStringA returns the length copied, so a missing string and an empty one both give 0.
    return LoadStringA(static_cast<HINSTANCE>(module), id, buffer, RESOURCE_STRING_SIZE) > 0;
}

CORVANE_MSVC_VTABLE("??_7res@@6B@", "_ZTV3res");

// Corvane's exported classes as a program of the platform's own compiler (the MSVC ABI)
// binds them: built by clang for that ABI with no C runtime, against Corvane's public
// headers and an import library made from Corvane.dll's export table. Virtual calls go
// through the table (the objects pass through Opaque, so nothing is devirtualised), and
// delete through a base pointer uses slot 0. Prints each failed check; the exit code
// is the number of failures.
#include <windows.h>

#include "corvane/browser/ldlist.h"
#include "corvane/browser/listview.h"
#include "corvane/foundation/base.h"
#include "corvane/foundation/ini.h"
#include "corvane/foundation/res.h"
#include "corvane/foundation/services.h"
#include "corvane/foundation/set.h"
#include "corvane/foundation/threaddata.h"

// Corvane's virtual tables, as that compiler names them.
extern "C" __declspec(dllimport) void* const baseTable[] __asm__("??_7base@@6B@");
extern "C" __declspec(dllimport) void* const setTable[] __asm__("??_7set@@6B@");
extern "C" __declspec(dllimport) void* const iteratorTable[] __asm__("??_7iterator@@6B@");
extern "C" __declspec(dllimport) void* const iniTable[] __asm__("??_7ini@@6B@");
extern "C" __declspec(dllimport) void* const resTable[] __asm__("??_7res@@6B@");
extern "C" __declspec(dllimport) void* const threaddataTable[] __asm__("??_7threaddata@@6B@");

// With no C runtime, the program has the one routine the compiler calls on its own.
extern "C" void* memset(void* target, int value, unsigned int count)
{
    volatile unsigned char* bytes = static_cast<unsigned char*>(target);
    while (count--)
        *bytes++ = static_cast<unsigned char>(value);
    return target;
}

namespace {

int failures;

unsigned Length(const char* text)
{
    unsigned n = 0;
    while (text[n])
        ++n;
    return n;
}

bool Same(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

void Print(const char* text)
{
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, Length(text), &written, nullptr);
}

void Check(bool passed, const char* what)
{
    if (passed)
        return;
    ++failures;
    Print("FAILED: ");
    Print(what);
    Print("\r\n");
}

// Hides where an object came from, so that its virtual calls read the table.
template <typename T>
T* Opaque(T* object)
{
    __asm__ volatile("" : "+r"(object));
    return object;
}

void* TableOf(const void* object)
{
    return *static_cast<void* const*>(object);
}

// The slots every class shares: Validate fails until the class's initialise operation
// ran (base's flags alone are not enough), Initialize and Terminate set the flags.
void CheckSharedSlots(base* object, const char* what)
{
    base* seen = Opaque(object);
    Print(what);
    Print("\r\n");
    Check(seen->Validate() == 0, "Validate of a constructed object is 0");
    Check(seen->Initialize() == 1, "Initialize is 1");
    Check(seen->IsInitialized() == 1, "initialised after Initialize");
    Check(seen->Validate() == 0, "the flags alone do not validate");
    Check(seen->Terminate() == 1, "Terminate is 1");
    Check(seen->IsInitialized() == 0, "not initialised after Terminate");
}

int destroyed;

// A class of the program's own, derived from base.
class counter : public base {
public:
    counter() : ready(1) {}
    ~counter() { ++destroyed; }
    int Validate() const override { return ready == 1 && base::Validate(); }
    int ready;
};

void CheckBase()
{
    base* plain = new base;
    Check(plain != nullptr, "operator new gives a base");
    Check(TableOf(plain) == baseTable, "a base's table is ??_7base@@6B@");
    base* seen = Opaque(plain);
    Check(seen->Validate() == 0, "base: Validate of a constructed object is 0");
    Check(seen->Initialize() == 1 && seen->Validate() == 1, "base: Initialize, then Validate is 1");
    Check(seen->Terminate() == 1 && seen->Validate() == 1 && seen->IsInitialized() == 0,
          "base: a terminated object validates and is not initialised");
    base copied(*plain);
    Check(copied.IsInitialized() == 0 && copied.Validate() == 1, "base: the copy constructor copies both flags");
    base assigned;
    Check(&(assigned = *plain) == &assigned && assigned.Validate() == 1, "base: operator= copies the flags");
    delete seen;

    counter* mine = new counter;
    Check(mine != nullptr && mine->ready == 1, "a derived object is made by base's operator new");
    base* asBase = Opaque(static_cast<base*>(mine));
    Check(asBase->Validate() == 0, "derived: its own Validate runs base's, which fails before Initialize");
    Check(asBase->Initialize() == 1 && asBase->Validate() == 1, "derived: Initialize, then its Validate is 1");
    mine->ready = 2;
    Check(asBase->Validate() == 0, "derived: its own Validate is in slot 3");
    Check(asBase->Terminate() == 1 && mine->IsInitialized() == 0, "derived: Terminate through the table");
    destroyed = 0;
    delete asBase;
    Check(destroyed == 1, "derived: delete through base reaches the derived destructor");

    char* zeroes = static_cast<char*>(base::operator new(64));
    bool allZero = zeroes != nullptr;
    for (int i = 0; allZero && i < 64; ++i)
        allZero = zeroes[i] == 0;
    Check(allZero, "base::operator new gives zero-filled memory");
    base::operator delete(zeroes);
    Message(const_cast<char*>("%s"), "discarded");
}

void CheckSetAndIterator()
{
    set* keyed = new set;
    Check(TableOf(keyed) == setTable, "a set's table is ??_7set@@6B@");
    CheckSharedSlots(keyed, "set");
    set* seen = Opaque(keyed);
    Check(seen->setInitialize(4) == 1 && seen->Validate() == 1, "set: setInitialize(4), then Validate is 1");
    int value = 7;
    char name[] = "seven";
    Check(seen->setAdd(&value) == 1, "set: setAdd");
    Check(seen->setAdd(name, &value) == 1, "set: named setAdd");
    int read = 0;
    Check(seen->setRead(name, &read) == 1 && read == 7, "set: setRead by name");
    Check(seen->setQuantity() == 2, "set: setQuantity is 2");

    iterator* walk = new iterator;
    Check(TableOf(walk) == iteratorTable, "an iterator's table is ??_7iterator@@6B@");
    CheckSharedSlots(walk, "iterator");
    Check(walk->iteratorInitialize(seen) == 1 && Opaque(walk)->Validate() == 1,
          "iterator: iteratorInitialize, then Validate is 1");
    int got = 0, visited = 0;
    for (int more = walk->iteratorFirst(&got); more; more = walk->iteratorNext(&got))
        visited += got == 7;
    Check(visited == 2, "iterator: visits both entries");
    Check(walk->iteratorTerminate() == 1, "iterator: iteratorTerminate");
    delete Opaque(static_cast<base*>(walk));

    Check(seen->setTerminate() == 1 && seen->Validate() == 0, "set: setTerminate, then Validate is 0");
    delete Opaque(static_cast<base*>(seen));
}

void CheckIni()
{
    ini* profile = new ini;
    Check(TableOf(profile) == iniTable, "an ini's table is ??_7ini@@6B@");
    CheckSharedSlots(profile, "ini");
    char file[] = "corvane_msvc_binding.ini";
    Check(profile->iniInitialize(file) == 1 && Opaque(profile)->Validate() == 1,
          "ini: iniInitialize, then Validate is 1");
    Check(profile->iniSetEntry("binding", "key", "value") == 1, "ini: iniSetEntry");
    char value[260] = {};
    Check(profile->iniGetEntry("binding", "key", value) == 1 && Same(value, "value"), "ini: iniGetEntry");
    char key[260] = {};
    Check(profile->iniFirstEntry("binding", key) == 1 && Same(key, "key"), "ini: iniFirstEntry");
    Check(profile->iniNextEntry(key) == 0, "ini: one key only");
    Check(profile->iniDeleteSection("binding") == 1, "ini: iniDeleteSection");
    Check(profile->iniGetEntry("binding", "key", value) == 0, "ini: the section is gone");
    Check(profile->iniTerminate() == 1, "ini: iniTerminate");
    delete Opaque(static_cast<base*>(profile));
}

void CheckRes(void* corvane)
{
    res* module = new res;
    Check(TableOf(module) == resTable, "a res's table is ??_7res@@6B@");
    CheckSharedSlots(module, "res");
    Check(module->resInitialize(corvane) == 1 && Opaque(module)->Validate() == 1,
          "res: resInitialize(Corvane.dll), then Validate is 1");
    Check(module->resGetInstance() == corvane, "res: resGetInstance");
    char text[256] = {};
    Check(module->resLoadString(301, text) == 1 && text[0] != 0, "res: resLoadString(301)");
    Check(module->resTerminate() == 0 && module->IsInitialized() == 0, "res: resTerminate (its result is 0)");
    delete Opaque(static_cast<base*>(module));

    res* services = nullptr;
    Check(servicesGetServicesRes(&services) == 1 && services && services->resGetInstance() == corvane,
          "servicesGetServicesRes hands out the res on Corvane.dll");
}

void CheckThreaddata()
{
    threaddata* data = new threaddata;
    Check(TableOf(data) == threaddataTable, "a threaddata's table is ??_7threaddata@@6B@");
    CheckSharedSlots(data, "threaddata");
    static int owner;
    Check(data->threaddataInitialize(reinterpret_cast<listview*>(&owner)) == 1 && Opaque(data)->Validate() == 1,
          "threaddata: threaddataInitialize, then Validate is 1");
    Check(data->threaddataGetTerminate() && data->threaddataGetIsTerminated() && data->threaddataGetDivisionShow() &&
              data->threaddataGetDivisionHide(),
          "threaddata: four handles");
    Check(data->threaddataTerminate() == 0 && data->IsInitialized() == 0,
          "threaddata: threaddataTerminate (its result is 0)");
    delete Opaque(static_cast<base*>(data));
}

void CheckListview()
{
    listview* browse = new listview;
    CheckSharedSlots(browse, "listview");
    Check(browse->listviewInitialize() == 1 && Opaque(browse)->Validate() == 1,
          "listview: listviewInitialize, then Validate is 1");
    char highlight[] = "Sales";
    char out[260] = {};
    Check(browse->listviewSetHighlight(highlight) == 1, "listview: listviewSetHighlight");
    Check(browse->listviewGetHighlight(out) == 1 && Same(out, "Sales"), "listview: listviewGetHighlight");
    Check(browse->listviewTerminate() == 1, "listview: listviewTerminate");
    delete Opaque(static_cast<base*>(browse));
}

void CheckServices(void* corvane)
{
    Check(ldlistGetInstance() == corvane, "ldlistGetInstance is Corvane.dll");
    char path[] = "C:\\dir\\";
    servicesTrimBackslash(path);
    Check(Same(path, "C:\\dir"), "servicesTrimBackslash");
    char text[] = "ab";
    Check(servicesIsDBCSLeadByte(text, text + 1) == 0, "servicesIsDBCSLeadByte on ASCII");
}

}  // namespace

extern "C" void __stdcall BindingMain()
{
    void* corvane = GetModuleHandleA("Corvane.dll");
    Check(corvane != nullptr, "Corvane.dll is loaded");
    CheckBase();
    CheckSetAndIterator();
    CheckIni();
    CheckRes(corvane);
    CheckThreaddata();
    CheckListview();
    CheckServices(corvane);
    Print(failures ? "some checks failed\r\n" : "all checks passed\r\n");
    ExitProcess(failures);
}

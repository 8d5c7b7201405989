// The patched imports. A changed design value is a new block of the library, given out
// in place of the note's own and freed when the note is closed; a changed entry buffer
// is the buffer itself, rewritten and grown or shrunk with OSMemRealloc, which Tessik
// finds, when it locks it, at a copy that ends where readable memory ends.
#include "handout.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "common/readableextent.h"
#include "corvane/client/tambyapi.h"
#include "dblayout.h"
#include "tambylib/tambydiag.h"
#include "tests/support/importtable.h"

namespace robust {

namespace {

// Stands between Tessik and the client library: each replacement calls the real function first and
// then, if the current plan asks for it, alters the answer. The plan, the saved real functions and
// the substitute blocks are shared by all replacements. A plan gets one change at most, because a
// filled applied text turns the others off. Patches go in once, and a plan is set before each
// import; without one, the answers pass through as they are.
const DWORD kEntryReadMask = TAMBY_READ_NOTEID | TAMBY_READ_INDENT | TAMBY_READ_SUMMARY;

typedef STATUS(WINAPI* ReadEntriesProc)(INDEXHANDLE, TAMBY_POSITION*, WORD, DWORD, WORD, DWORD, DWORD, MEMHANDLE*,
                                        DWORD*, WORD*);
typedef STATUS(WINAPI* FindItemProc)(NOTEHANDLE, const char*, WORD, void*, WORD*, TAMBY_BLOCK*, DWORD*);
typedef STATUS(WINAPI* NoteCloseProc)(NOTEHANDLE);

ReadEntriesProc realReadEntries;
FindItemProc realFindItem;
NoteCloseProc realNoteClose;
HandOutPlan* plan;
// One block at most for a note. An entry can outlive the plan that made it, as it stays until the
// note is closed.
std::map<NOTEHANDLE, MEMHANDLE> substitutes;

const DWORD kWholeBlock = 0xFFFFFFFF;

// length bytes of a library block from offset (kWholeBlock: to its end, as the
// library's test export tells it); ok is false when the block cannot be locked or is
// shorter.
std::string BlockBytes(MEMHANDLE memory, DWORD offset, DWORD length, bool* ok)
{
    const BYTE* bytes = static_cast<const BYTE*>(OSLockObject(memory));
    DWORD size = 0;
    if (bytes && TambyBlockSize(memory, &size) != TAMBY_OK)
        size = 0;
    // For a block of 100 bytes and offset 20, kWholeBlock becomes 80. An offset past the end
    // leaves the length alone and is refused below.
    if (length == kWholeBlock && offset <= size)
        length = static_cast<DWORD>(size - offset);
    *ok = bytes && offset <= size && length <= size - offset;
    std::string copy = *ok ? std::string(reinterpret_cast<const char*>(bytes) + offset, length) : std::string();
    if (bytes)
        OSUnlockObject(memory);
    return copy;
}

bool WriteBlock(MEMHANDLE memory, const std::string& bytes)
{
    BYTE* to = static_cast<BYTE*>(OSLockObject(memory));
    if (!to)
        return false;
    // Nothing is checked here: the caller must have made the block at least as large as bytes.
    memcpy(to, bytes.data(), bytes.size());
    OSUnlockObject(memory);
    return true;
}

// ---- a changed entry buffer where readable memory ends ------------------------------
// Tessik is told no size for an entry buffer: it reads it within the entries' own
// lengths and the readable memory. A changed buffer whose lengths claim more than it
// holds would run on, in the library's pools, into its guard and the next block:
// readable to Tessik, no part of the block to the library, which would refuse a
// pointer there that Tessik had no way to know was outside. So a lock of the changed
// buffer gives a copy of its bytes placed to end where the committed memory ends, an
// uncommitted page after it: what lies past the buffer is unreadable to both sides,
// and a pointer past it that reaches the library is misuse Tessik could have seen.

typedef void*(WINAPI* LockProc)(MEMHANDLE);
typedef STATUS(WINAPI* FreeProc)(MEMHANDLE);
LockProc realLock;
FreeProc realFree;

struct Relocated {
    MEMHANDLE buffer = 0;
    BYTE* region = nullptr;  // committed pages, then one reserved page
    BYTE* bytes = nullptr;   // the copy, ending where the committed pages end
};
Relocated relocated;

void ReleaseRelocated()
{
    if (relocated.region)
        VirtualFree(relocated.region, 0, MEM_RELEASE);
    relocated = Relocated{};
}

bool Relocate(MEMHANDLE buffer, const std::string& bytes)
{
    ReleaseRelocated();
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    const size_t committed = std::max<size_t>(1, (bytes.size() + page - 1) / page) * page;
    BYTE* region = static_cast<BYTE*>(VirtualAlloc(nullptr, committed + page, MEM_RESERVE, PAGE_NOACCESS));
    if (!region)
        return false;
    if (!VirtualAlloc(region, committed, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(region, 0, MEM_RELEASE);
        return false;
    }
    relocated.buffer = buffer;
    relocated.region = region;
    relocated.bytes = region + committed - bytes.size();
    memcpy(relocated.bytes, bytes.data(), bytes.size());
    return true;
}

void* WINAPI RelocatingLock(MEMHANDLE memory)
{
    void* at = realLock(memory);
    return at && relocated.buffer && memory == relocated.buffer ? relocated.bytes : at;
}

STATUS WINAPI RelocatingFree(MEMHANDLE memory)
{
    STATUS status = realFree(memory);
    if (status == TAMBY_OK && relocated.buffer && memory == relocated.buffer)
        ReleaseRelocated();
    return status;
}

void MutateEntries(MEMHANDLE buffer, DWORD returned)
{
    bool ok = false;
    std::string bytes = BlockBytes(buffer, 0, kWholeBlock, &ok);
    if (!ok)
        return;
    size_t size = bytes.size();
    std::vector<Field> fields = EntryFields(bytes, EntryOffsets(bytes, returned));
    std::string applied;
    if (plan->target == HandOutPlan::kCutAtField) {
        auto field = std::find_if(fields.begin(), fields.end(),
                                  [](const Field& f) { return strcmp(f.name, plan->cutField) == 0; });
        if (field == fields.end() || field->at + plan->cutPast > bytes.size())
            return;
        bytes.resize(field->at + plan->cutPast);
        applied = "cut " + std::to_string(plan->cutPast) + " bytes into the first " + plan->cutField + ", at " +
                  std::to_string(bytes.size());
    } else {
        applied = plan->mutator->Several(&bytes, 0, bytes.size(), fields);
    }
    if (bytes.size() != size && OSMemRealloc(buffer, static_cast<DWORD>(bytes.size())) != TAMBY_OK)
        return;
    if ((!bytes.empty() && !WriteBlock(buffer, bytes)) || !Relocate(buffer, bytes))
        return;
    plan->applied = "entry buffer: " + applied;
}

STATUS WINAPI ChangedReadEntries(INDEXHANDLE index, TAMBY_POSITION* position, WORD skipNavigate, DWORD skipCount,
                                 WORD returnNavigate, DWORD returnCount, DWORD readMask, MEMHANDLE* buffer,
                                 DWORD* returned, WORD* signal)
{
    STATUS status = realReadEntries(index, position, skipNavigate, skipCount, returnNavigate, returnCount, readMask,
                                    buffer, returned, signal);
    if (status != TAMBY_OK || !plan || !plan->applied.empty() || !buffer || !*buffer || !returned)
        return status;
    bool entries = plan->target == HandOutPlan::kEntries || plan->target == HandOutPlan::kCutAtField;
    if (entries && readMask == kEntryReadMask) {
        MutateEntries(*buffer, *returned);
    } else if (plan->target == HandOutPlan::kEntryCount && plan->mutator->Chance(50)) {
        const DWORD counts[] = {0, 1, *returned - 1, *returned + 1, *returned * 2, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
        DWORD count = counts[plan->mutator->Below(sizeof counts / sizeof counts[0])];
        plan->applied = "read of mask " + std::to_string(readMask) + " reports " + std::to_string(count) +
                        " entries for " + std::to_string(*returned);
        *returned = count;
    }
    return status;
}

STATUS WINAPI ChangedFindItem(NOTEHANDLE note, const char* name, WORD nameLength, void* reserved, WORD* type,
                              TAMBY_BLOCK* value, DWORD* valueLength)
{
    STATUS status = realFindItem(note, name, nameLength, reserved, type, value, valueLength);
    bool design = plan && (plan->target == HandOutPlan::kDesign || plan->target == HandOutPlan::kDesignLength);
    // A note that already has a substitute is skipped, since the map could keep only one block and
    // the earlier one would never be freed.
    if (status != TAMBY_OK || !design || !plan->applied.empty() || !value || !valueLength || substitutes.count(note))
        return status;
    bool ok = false;
    std::string bytes = BlockBytes(value->memory, value->offset, *valueLength, &ok);
    if (!ok)
        return status;
    Mutator& m = *plan->mutator;
    std::string applied;
    if (plan->target == HandOutPlan::kDesign)
        applied = m.Several(&bytes, 0, bytes.size(), DesignFields(bytes));
    MEMHANDLE substitute = 0;
    // The new block has exactly the size of the changed value, which may differ from the original.
    // The note's own block is never written.
    if (OSMemAlloc(0, static_cast<DWORD>(bytes.size()), &substitute) != TAMBY_OK)
        return status;
    if (!bytes.empty() && !WriteBlock(substitute, bytes)) {
        OSMemFree(substitute);
        return status;
    }
    DWORD length = static_cast<DWORD>(bytes.size());
    if (plan->target == HandOutPlan::kDesignLength) {
        // The value said to run on past the readable memory it lies in (all that a
        // caller can know of a block): the design cannot be trusted.
        const void* at = OSLockObject(substitute);
        DWORD readable = ReadableExtent(at);
        if (at)
            OSUnlockObject(substitute);
        // Always at least one byte too long: with 4096 readable bytes and 5 drawn, the length is
        // 4096 + 1 + 5 = 4102. The stored bytes themselves stay unchanged for this target.
        length = readable + 1 + m.Below(64);
        applied = "value length " + std::to_string(length) + " for " + std::to_string(readable) +
                  " bytes of readable memory";
        plan->mustFail = true;
    }
    // Recorded before the block is handed out, so that closing the note finds and frees it.
    substitutes[note] = substitute;
    value->memory = substitute;
    value->offset = 0;
    *valueLength = length;
    plan->applied = "design value: " + applied;
    return status;
}

STATUS WINAPI ChangedNoteClose(NOTEHANDLE note)
{
    STATUS status = realNoteClose(note);
    auto substitute = substitutes.find(note);
    if (substitute != substitutes.end()) {
        // The library refuses to free a block that is still locked, which is how a missing unlock
        // by Tessik shows. The plan may be gone by now, but the block is released all the same.
        if (OSMemFree(substitute->second) != TAMBY_OK && plan)
            plan->leftLocked = true;
        substitutes.erase(substitute);
    }
    return status;
}

// ---- answers that claim more than they gave -------------------------------------------

typedef WORD(WINAPI* TranslateProc)(WORD, const char*, WORD, char*, WORD);
typedef WORD(WINAPI* StructureSizeProc)(WORD);
typedef WORD(WINAPI* ReadStructureProc)(const void*, WORD, void*, WORD);
typedef WORD(WINAPI* ListSizeProc)(const void*, WORD);
typedef STATUS(WINAPI* ListItemProc)(const void*, WORD, WORD, char**, WORD*);
typedef STATUS(WINAPI* TimeToTextProc)(const void*, const void*, const TAMBY_TIME*, char*, WORD, WORD*);
typedef STATUS(WINAPI* FormulaTextProc)(const void*, WORD, MEMHANDLE*, WORD*);

TranslateProc realTranslate;
StructureSizeProc realStructureSize;
ReadStructureProc realReadStructure;
ListSizeProc realListSize;
ListItemProc realListItem;
TimeToTextProc realTimeToText;
FormulaTextProc realFormulaText;
// Answers counted so far under the current plan, across all the replacements below.
unsigned answers;

// Whether this answer is the one that lies; then also a lying length near real.
bool Lies(const char* call, DWORD real, WORD* lie)
{
    // The order of the tests matters: the counter moves only under a kAnswer plan that has not
    // lied yet. With answerAt 3, the third answer lies and counting stops there.
    if (!plan || plan->target != HandOutPlan::kAnswer || !plan->applied.empty() || ++answers != plan->answerAt)
        return false;
    // For a real length of 10 the choices are 0, 1, 11, 74, 32767 and 65535. The cast to WORD
    // wraps larger sums, so 65535 + 1 becomes 0.
    const DWORD lies[] = {0, 1, real + 1, real + 64, 0x7FFF, 0xFFFF};
    *lie = static_cast<WORD>(lies[plan->mutator->Below(sizeof lies / sizeof lies[0])]);
    plan->applied = std::string(call) + " answers " + std::to_string(*lie) + " for " + std::to_string(real);
    return true;
}

WORD WINAPI LyingTranslate(WORD mode, const char* in, WORD length, char* out, WORD size)
{
    WORD written = realTranslate(mode, in, length, out, size);
    // Lies fills this only when it returns true, and it is read only then.
    WORD lie;
    return Lies("OSTranslate", written, &lie) ? lie : written;
}

WORD WINAPI LyingStructureSize(WORD kind)
{
    WORD size = realStructureSize(kind);
    WORD lie;
    return Lies("TBXStructureSize", size, &lie) ? lie : size;
}

WORD WINAPI LyingReadStructure(const void* source, WORD kind, void* out, WORD count)
{
    WORD written = realReadStructure(source, kind, out, count);
    WORD lie;
    return Lies("TBXReadStructure", written, &lie) ? lie : written;
}

WORD WINAPI LyingListSize(const void* list, WORD prefix)
{
    WORD size = realListSize(list, prefix);
    WORD lie;
    return Lies("TBXListSize", size, &lie) ? lie : size;
}

STATUS WINAPI LyingListItem(const void* list, WORD prefix, WORD index, char** text, WORD* length)
{
    STATUS status = realListItem(list, prefix, index, text, length);
    WORD lie;
    // Lies comes last, so failed calls and calls without outputs do not use up a turn of the
    // counter.
    if (status == TAMBY_OK && text && length && Lies("TBXListItem", *length, &lie)) {
        // The length, or the place: before the list, or far past it.
        switch (plan->mutator->Below(3)) {
        case 0:
            *length = lie;
            break;
        // In this case and the next the length stays real and only the pointer moves.
        case 1:
            *text -= 64;
            plan->applied += " at 64 bytes before the item";
            break;
        default:
            *text += 0x10000;
            plan->applied += " at 64 KiB past the item";
            break;
        }
    }
    return status;
}

STATUS WINAPI LyingTimeToText(const void* intl, const void* format, const TAMBY_TIME* time, char* out, WORD size,
                              WORD* length)
{
    STATUS status = realTimeToText(intl, format, time, out, size, length);
    WORD lie;
    if (status == TAMBY_OK && length && Lies("TBXTimeToText", *length, &lie))
        *length = lie;
    return status;
}

STATUS WINAPI LyingFormulaText(const void* formula, WORD flags, MEMHANDLE* text, WORD* length)
{
    STATUS status = realFormulaText(formula, flags, text, length);
    WORD lie;
    // Only the length is altered; the text block is still the one the client made.
    if (status == TAMBY_OK && length && Lies("TBXFormulaText", *length, &lie))
        *length = lie;
    return status;
}

template <typename Proc>
bool Patch(HMODULE tessik, WORD ordinal, Proc replacement, Proc* real)
{
    // Proc is deduced from both the replacement and the saved pointer, so a replacement whose
    // signature differs from its real function does not compile.
    void** slot = support::OrdinalImportSlot(tessik, "TAMBYLIB.dll", ordinal);
    if (!slot)
        return false;
    *real = reinterpret_cast<Proc>(support::PatchSlot(slot, reinterpret_cast<void*>(replacement)));
    return true;
}

}  // namespace

bool InstallHandOut(HMODULE tessik)
{
    if (realReadEntries)
        return true;
    return Patch(tessik, TAMBY_ORD_TBXIndexReadEntries, ChangedReadEntries, &realReadEntries) &&
           Patch(tessik, TAMBY_ORD_TBXNoteFindItem, ChangedFindItem, &realFindItem) &&
           Patch(tessik, TAMBY_ORD_TBXNoteClose, ChangedNoteClose, &realNoteClose) &&
           Patch(tessik, TAMBY_ORD_OSLockObject, RelocatingLock, &realLock) &&
           Patch(tessik, TAMBY_ORD_OSMemFree, RelocatingFree, &realFree) &&
           Patch(tessik, TAMBY_ORD_OSTranslate, LyingTranslate, &realTranslate) &&
           Patch(tessik, TAMBY_ORD_TBXStructureSize, LyingStructureSize, &realStructureSize) &&
           Patch(tessik, TAMBY_ORD_TBXReadStructure, LyingReadStructure, &realReadStructure) &&
           Patch(tessik, TAMBY_ORD_TBXListSize, LyingListSize, &realListSize) &&
           Patch(tessik, TAMBY_ORD_TBXListItem, LyingListItem, &realListItem) &&
           Patch(tessik, TAMBY_ORD_TBXTimeToText, LyingTimeToText, &realTimeToText) &&
           Patch(tessik, TAMBY_ORD_TBXFormulaText, LyingFormulaText, &realFormulaText);
}

void SetHandOutPlan(HandOutPlan* next)
{
    plan = next;
    answers = 0;
    ReleaseRelocated();
}

}  // namespace robust

// The mutations. Edge values are the counts and sizes that readers get wrong: zero,
// one, the limits of twenty pages and ten entries a chunk, and the largest values.
#include "mutator.h"

#include <cstdio>

namespace robust {

namespace {

// Damages byte strings in place, in ways that depend only on the generator seeded in the
// constructor. Flip, Overwrite, Truncate and Extend work on a range that they first clamp to the
// current size, while Edge aims at one field; each returns a text saying what it did. Any draws
// one of them and Several chains up to three. Since they share one generator, adding, dropping or
// reordering a draw changes the rest of the case for a given seed.
const unsigned long kEdgeValues[] = {0, 1, 2, 9, 10, 11, 19, 20, 21, 255, 256, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF,
                                     0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
// Indexed with Below(sizeof kEdgeBytes), which counts elements only because they are single bytes;
// the same holds for kLeadBytes.
const unsigned char kEdgeBytes[] = {0x00, 0xFF, 0x7F, 0x80, 0x81, 0x82, 0x9F, 0xE0, 0xFC, 0x5C, 0x20, 0x22};
// A CP932 lead byte, and UTF-8 lead bytes whose continuation is missing.
const unsigned char kLeadBytes[] = {0x82, 0x83, 0x88, 0xE0, 0xE3, 0xC3, 0xF0};

std::string Hex(size_t value)
{
    // Room for 0x, the 16 digits of a 64-bit value and the terminator, 19 bytes.
    char text[24];
    snprintf(text, sizeof text, "0x%zx", value);
    return text;
}

}  // namespace

unsigned Word(const std::string& bytes, size_t at)
{
    // Without the casts a byte of 0x80 or more would be sign-extended where char is signed and
    // spill into the higher bits.
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

unsigned long Dword(const std::string& bytes, size_t at)
{
    // Low word first: the bytes 78 56 34 12 give 0x12345678.
    return Word(bytes, at) | (static_cast<unsigned long>(Word(bytes, at + 2)) << 16);
}

void PutWord(std::string* bytes, size_t at, unsigned value)
{
    (*bytes)[at] = static_cast<char>(value & 0xFF);
    (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutDword(std::string* bytes, size_t at, unsigned long value)
{
    PutWord(bytes, at, value & 0xFFFF);
    PutWord(bytes, at + 2, (value >> 16) & 0xFFFF);
}

Mutator::Mutator(uint32_t seed, uint32_t caseNumber)
{
    // Seed and case number are mixed, so cases with neighbouring numbers do not start from similar
    // generator states.
    std::seed_seq sequence{seed, caseNumber, 0x726f62u};
    random.seed(sequence);
}

uint32_t Mutator::Below(uint32_t bound)
{
    // A bound of 0 draws nothing and avoids a division by zero.
    return bound == 0 ? 0 : static_cast<uint32_t>(random() % bound);
}

bool Mutator::Chance(uint32_t percent)
{
    // Below(100) gives 0 to 99, so 0 percent never holds and 100 percent always does.
    return Below(100) < percent;
}

std::string Mutator::Flip(std::string* bytes, size_t begin, size_t end)
{
    if (end > bytes->size())
        end = bytes->size();
    // Below(0) returns 0, so without this check an empty range would still change the byte at
    // begin, which may lie past the end.
    if (begin >= end)
        return "flip(none)";
    uint32_t flips = 1 + Below(8);
    size_t first = 0;
    for (uint32_t i = 0; i < flips; ++i) {
        // Places are drawn independently, so a bit can be flipped twice and end up as it was.
        size_t at = begin + Below(static_cast<uint32_t>(end - begin));
        (*bytes)[at] = static_cast<char>((*bytes)[at] ^ (1u << Below(8)));
        if (i == 0)
            first = at;
    }
    return "flip " + std::to_string(flips) + " bits from " + Hex(first);
}

std::string Mutator::Overwrite(std::string* bytes, size_t begin, size_t end)
{
    if (end > bytes->size())
        end = bytes->size();
    if (begin >= end)
        return "overwrite(none)";
    size_t at = begin + Below(static_cast<uint32_t>(end - begin));
    size_t run = 1 + Below(16);
    // Clipped to the range: with end 10, at 7 and a run of 12, only 3 bytes are written.
    if (run > end - at)
        run = end - at;
    bool edge = Chance(50);
    // Drawn even when the run gets random bytes; in the edge case this one byte fills the whole
    // run.
    unsigned char fill = kEdgeBytes[Below(sizeof kEdgeBytes)];
    for (size_t i = 0; i < run; ++i)
        (*bytes)[at + i] = static_cast<char>(edge ? fill : Below(256));
    return "overwrite " + std::to_string(run) + " bytes at " + Hex(at) + (edge ? " with " + Hex(fill) : "");
}

std::string Mutator::Truncate(std::string* bytes, size_t begin, size_t end)
{
    if (end > bytes->size())
        end = bytes->size();
    if (begin > end)
        begin = end;
    // The + 1 makes end itself a possible cut. With 10 bytes and the range 4 to 10, Below(7) puts
    // the cut at 4 to 10, and 10 removes nothing. Bytes behind end go too when the cut comes
    // before them.
    size_t at = begin + Below(static_cast<uint32_t>(end - begin + 1));
    bytes->resize(at);
    return "truncate at " + Hex(at);
}

std::string Mutator::Extend(std::string* bytes, size_t begin, size_t end)
{
    if (end > bytes->size())
        end = bytes->size();
    if (begin > end)
        begin = end;
    // May equal the size, which appends; anywhere else the bytes behind it move up, and with them
    // the fields stored there.
    size_t at = begin + Below(static_cast<uint32_t>(end - begin + 1));
    size_t count = 1 + Below(64);
    std::string extra(count, '\0');
    bool zeros = Chance(30);
    for (char& c : extra)
        c = static_cast<char>(zeros ? 0 : Below(256));
    bytes->insert(at, extra);
    return "extend by " + std::to_string(count) + (zeros ? " zero" : "") + " bytes at " + Hex(at);
}

std::string Mutator::Edge(std::string* bytes, size_t base, const Field& field)
{
    size_t at = base + field.at;
    // The whole field must fit, since an earlier mutation of the same case may have cut the bytes
    // short; otherwise nothing is written.
    if (at + field.width > bytes->size())
        return std::string("edge(") + field.name + " outside)";
    if (field.text) {
        // Filled to the end of the field, so that no terminator follows, or cut
        // after a lead byte whose trail byte is missing.
        bool lone = Chance(50);
        for (size_t i = 0; i < field.width; ++i)
            (*bytes)[at + i] = static_cast<char>('A' + Below(26));
        if (lone) {
            // With width 8 and end 3, three letters stay before the lead byte. In 70 of 100 cases
            // a zero follows at 4, otherwise a letter does; at end 7 the next byte already belongs
            // to whatever follows the field.
            size_t end = Below(static_cast<uint32_t>(field.width));
            (*bytes)[at + end] = static_cast<char>(kLeadBytes[Below(sizeof kLeadBytes)]);
            if (end + 1 < field.width && Chance(70))
                (*bytes)[at + end + 1] = 0;
        }
        return std::string(field.name) + (lone ? " ends in a lone lead byte" : " without terminator");
    }
    unsigned long value = Chance(80) ? kEdgeValues[Below(sizeof kEdgeValues / sizeof kEdgeValues[0])] : random();
    if (field.width == 1)
        (*bytes)[at] = static_cast<char>(value & 0xFF);
    else if (field.width == 2)
        PutWord(bytes, at, value & 0xFFFF);
    else
        PutDword(bytes, at, value);
    // Masked as the stored value is, so the text shows what the field now holds: 0x10000 written
    // into two bytes is reported as 0x0.
    return std::string(field.name) + " = " + Hex(field.width == 1 ? value & 0xFF
                                                 : field.width == 2 ? value & 0xFFFF : value);
}

std::string Mutator::Any(std::string* bytes, size_t begin, size_t end, const std::vector<Field>& fields, size_t base,
                         bool resize)
{
    enum Kind { kFlip, kOverwrite, kTruncate, kExtend, kEdge };
    std::vector<Kind> kinds = {kFlip, kOverwrite};
    if (resize)
        kinds.insert(kinds.end(), {kTruncate, kExtend});
    // Listed three times to weigh them: 3 of 7 draws with resizing, 3 of 5 without. With no fields
    // the kind is absent, so the default branch below never indexes an empty vector.
    if (!fields.empty())
        kinds.insert(kinds.end(), {kEdge, kEdge, kEdge});  // known fields are where readers go wrong
    switch (kinds[Below(static_cast<uint32_t>(kinds.size()))]) {
    case kFlip:
        return Flip(bytes, begin, end);
    case kOverwrite:
        return Overwrite(bytes, begin, end);
    case kTruncate:
        return Truncate(bytes, begin, end);
    case kExtend:
        return Extend(bytes, begin, end);
    default:
        return Edge(bytes, base, fields[Below(static_cast<uint32_t>(fields.size()))]);
    }
}

std::string Mutator::Several(std::string* bytes, size_t begin, size_t end, const std::vector<Field>& fields,
                             bool resize)
{
    std::string applied;
    // begin and end are passed on unchanged although a step may resize the bytes; that works
    // because each mutation checks against the size it finds.
    for (uint32_t i = 0, n = 1 + Below(3); i < n; ++i)
        applied += (i ? "; " : "") + Any(bytes, begin, end, fields, 0, resize);
    return applied;
}

}  // namespace robust

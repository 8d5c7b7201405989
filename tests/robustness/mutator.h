// Seeded mutations of stored bytes: bit flips, overwritten runs, truncation,
// extension, and edge values written into known fields. A case is reproduced from
// its seed alone; every mutation describes itself for the case's name.
#ifndef TESTS_ROBUSTNESS_MUTATOR_H
#define TESTS_ROBUSTNESS_MUTATOR_H

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace robust {

// A field of a stored record: where it is and how wide (1, 2 or 4 bytes, or a text
// field of any width).
struct Field {
    size_t at;
    size_t width;
    bool text = false;
    const char* name = "";
};

class Mutator {
public:
    // One generator per case: the campaign's seed and the case's number.
    Mutator(uint32_t seed, uint32_t caseNumber);

    uint32_t Below(uint32_t bound);  // 0 .. bound - 1; 0 when bound is 0
    bool Chance(uint32_t percent);

    // Flips 1 to 8 bits at random places of [begin, end).
    std::string Flip(std::string* bytes, size_t begin, size_t end);
    // Overwrites a run of 1 to 16 bytes in [begin, end) with random or edge bytes.
    std::string Overwrite(std::string* bytes, size_t begin, size_t end);
    // Cuts the bytes at a random place in [begin, end].
    std::string Truncate(std::string* bytes, size_t begin, size_t end);
    // Inserts 1 to 64 random bytes at a random place in [begin, end].
    std::string Extend(std::string* bytes, size_t begin, size_t end);
    // Writes an edge value into the field (counts: 0, 1, 19, 20, 21, 0x7FFF, 0xFFFF,
    // ...; texts: filled to the end without a terminator, or ending in a lone lead
    // byte). The field is moved by base.
    std::string Edge(std::string* bytes, size_t base, const Field& field);
    // One of the above, chosen at random; fields may be empty.
    std::string Any(std::string* bytes, size_t begin, size_t end, const std::vector<Field>& fields, size_t base = 0,
                    bool resize = true);
    // One to three of Any, their descriptions joined.
    std::string Several(std::string* bytes, size_t begin, size_t end, const std::vector<Field>& fields,
                        bool resize = true);

private:
    std::mt19937 random;
};

// Little-endian field access on bytes whose size the caller checked.
unsigned Word(const std::string& bytes, size_t at);
unsigned long Dword(const std::string& bytes, size_t at);
void PutWord(std::string* bytes, size_t at, unsigned value);
void PutDword(std::string* bytes, size_t at, unsigned long value);

}  // namespace robust

#endif

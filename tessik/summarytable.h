// The summary value table of an entry: WORD total length (header included), WORD N,
// N WORD value lengths, then the values back to back. Every length is checked against
// the table's own bytes before a value is looked at.
#ifndef TESSIK_SUMMARYTABLE_H
#define TESSIK_SUMMARYTABLE_H

#include "common/bytereader.h"

struct SummaryTable {
    ByteReader whole;    // the table's total length bytes
    WORD count;
    ByteReader lengths;  // count WORDs
    ByteReader values;   // from the first value to the table's end
};

// A run of count WORD lengths at at, then the parts they measure back to back: the
// lengths go to lengths and the parts' bytes to parts (what remains of at after the
// lengths); false when the lengths or the parts they add up to run past at's end.
// The layout of a summary value table's body and of a text list alike.
bool TakeLengthTable(ByteReader* at, WORD count, ByteReader* lengths, ByteReader* parts);

// Takes one table from at; false when its lengths do not fit its bytes, or its total
// length does not fit what at holds.
bool ParseSummaryTable(ByteReader* at, SummaryTable* table);

// Walks the values of a parsed table in order.
class SummaryValues {
public:
    explicit SummaryValues(const SummaryTable& table) : lengths_(table.lengths), values_(table.values) {}
    // The next value (data type WORD and data); false after the last.
    bool Next(ByteReader* value)
    {
        WORD length;
        return lengths_.ReadWord(&length) && values_.TakeReader(length, value);
    }

private:
    ByteReader lengths_;
    ByteReader values_;
};

#endif

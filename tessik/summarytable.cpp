// Checking a summary value table against its bytes.
#include "summarytable.h"

#include "tessik_limits.h"

// Summary value table: WORD total length, WORD N, N WORD lengths, the values.
#define TESSIK_SUMMARY_HEADER_SIZE 4

bool TakeLengthTable(ByteReader* at, WORD count, ByteReader* lengths, ByteReader* parts)
{
    if (!at->TakeReader(static_cast<DWORD>(count) * sizeof(WORD), lengths))
        return false;
    DWORD sum = 0;
    ByteReader walk = *lengths;
    WORD length;
    while (walk.ReadWord(&length))
        sum += length;  // at most 65535 x 65535: no overflow
    if (sum > at->Remaining())
        return false;
    *parts = ByteReader(at->Here(), at->Remaining());
    return true;
}

bool ParseSummaryTable(ByteReader* at, SummaryTable* table)
{
    ByteReader head = *at;
    WORD total;
    WORD count;
    if (!head.ReadWord(&total) || !head.ReadWord(&count) || total < TESSIK_SUMMARY_HEADER_SIZE)
        return false;
    ByteReader whole;
    if (!at->TakeReader(total, &whole))
        return false;
    ByteReader body = whole;
    body.Skip(TESSIK_SUMMARY_HEADER_SIZE);
    ByteReader lengths;
    ByteReader values;
    if (!TakeLengthTable(&body, count, &lengths, &values))
        return false;
    table->whole = whole;
    table->count = count;
    table->lengths = lengths;
    table->values = values;
    return true;
}

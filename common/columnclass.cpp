// The classification rules, applied in order; a later result replaces an earlier one.
#include "columnclass.h"

#include <cstring>

// Column flags, low byte: numeric only, and the bits 0x08, 0x20, 0x40 of a column not imported.
#define TESSIK_COLUMN_NUMERIC_ONLY 0x40
#define TESSIK_COLUMN_NOT_IMPORTED 0x68

// Formulas that compute an entry's place in the view rather than a value.
static const char* const positionNames[] = {
    "@DocNumber", "@DocSiblings", "@DocChildren", "@DocDescendants",
    "@IsExpandable", "@DocLevel", "@IsCategory", "@DocParentNumber",
};

static bool AllDigits(const char* text)
{
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

// A double-quoted text of blanks only: '"', '""', '" "', ... (one quote counts as both ends).
static bool IsBlankQuoted(const char* text)
{
    size_t length = strlen(text);
    if (length == 0 || text[0] != '"' || text[length - 1] != '"')
        return false;
    for (size_t i = 1; i + 1 < length; ++i) {
        if (text[i] != ' ')
            return false;
    }
    return true;
}

static bool BeginsWithPositionName(const char* text)
{
    for (const char* name : positionNames) {
        if (strncmp(text, name, strlen(name)) == 0)
            return true;
    }
    return false;
}

static bool ContainsPositionName(const char* text)
{
    for (const char* name : positionNames) {
        if (strstr(text, name))
            return true;
    }
    return false;
}

ColumnClass ClassifyColumn(BYTE flags, const char* formulaText)
{
    bool kept = true;
    bool imported = true;
    if (formulaText) {
        if ((flags & TESSIK_COLUMN_NUMERIC_ONLY) && AllDigits(formulaText))
            kept = imported = false;
        if (IsBlankQuoted(formulaText))
            kept = imported = false;
        if (BeginsWithPositionName(formulaText)) {
            kept = imported = false;
        } else if (ContainsPositionName(formulaText)) {
            kept = true;
            imported = false;
        }
    }
    if (flags & TESSIK_COLUMN_NOT_IMPORTED)
        imported = false;
    if (!kept)
        return ColumnAbsent;
    return imported ? ColumnOutput : ColumnPassedOver;
}

// The stored forms of the view design records, of compiled formulas and of text lists:
// encoded by the writer, decoded by the library, so that both follow one layout
// (tambyformat.h gives the offsets).
#ifndef TAMBYLIB_FORMAT_STORED_H
#define TAMBYLIB_FORMAT_STORED_H

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "bytereader.h"
#include "tambyformat.h"

namespace tambyfmt {

struct ViewFormatHeader {
    BYTE version = 1;
    BYTE flags = 0;
};

struct TableFormat {
    ViewFormatHeader header;
    WORD columns = 0;
};

struct ViewColumn {
    WORD flags = 0;
    WORD itemSize = 0;
    WORD titleSize = 0;
    WORD formulaSize = 0;
    WORD constantSize = 0;
};

// ---- encoding: out holds the stored size of the kind, zero-filled by the caller ----
inline void EncodeViewFormatHeader(const ViewFormatHeader& header, BYTE* out)
{
    out[kSvfhFlags] = header.flags;
    out[kSvfhVersion] = header.version;
}

inline void EncodeTableFormat(const TableFormat& table, BYTE* out)
{
    EncodeViewFormatHeader(table.header, out + kStfHeader);
    PutWord(out + kStfColumns, table.columns);
}

inline void EncodeViewColumn(const ViewColumn& column, BYTE* out)
{
    PutWord(out + kSvcConstantSize, column.constantSize);
    PutWord(out + kSvcFormulaSize, column.formulaSize);
    PutWord(out + kSvcTitleSize, column.titleSize);
    PutWord(out + kSvcItemSize, column.itemSize);
    PutWord(out + kSvcFlags, column.flags);
}

// ---- decoding: in holds at least the stored size of the kind ------------------------
inline ViewFormatHeader DecodeViewFormatHeader(const BYTE* in)
{
    ViewFormatHeader header;
    header.flags = in[kSvfhFlags];
    header.version = in[kSvfhVersion];
    return header;
}

inline TableFormat DecodeTableFormat(const BYTE* in)
{
    TableFormat table;
    table.header = DecodeViewFormatHeader(in + kStfHeader);
    table.columns = WordAt(in, kStfColumns);
    return table;
}

inline ViewColumn DecodeViewColumn(const BYTE* in)
{
    ViewColumn column;
    column.constantSize = WordAt(in, kSvcConstantSize);
    column.formulaSize = WordAt(in, kSvcFormulaSize);
    column.titleSize = WordAt(in, kSvcTitleSize);
    column.itemSize = WordAt(in, kSvcItemSize);
    column.flags = WordAt(in, kSvcFlags);
    return column;
}

// ---- compiled formula: WORD magic, WORD length, text ------------------------------
inline std::string EncodeFormula(const std::string& text)
{
    std::string out(kFormulaHead, '\0');
    PutWord(reinterpret_cast<BYTE*>(&out[0]), kFormulaMagic);
    PutWord(reinterpret_cast<BYTE*>(&out[2]), static_cast<WORD>(text.size()));
    return out + text;
}

inline bool DecodeFormula(ByteReader read, const BYTE** text, WORD* length)
{
    WORD magic = 0;
    return read.Word(&magic) && magic == kFormulaMagic && read.Word(length) && read.Bytes(*length, text);
}

// ---- text list: WORD n, n WORD lengths, the texts back to back ------------------------
struct TextListView {
    WORD count = 0;
    DWORD size = 0;             // bytes of the whole list
    const BYTE* lengths = nullptr;
    const BYTE* texts = nullptr;
};

inline bool DecodeTextList(ByteReader read, TextListView* list)
{
    if (!read.Word(&list->count) || !read.Bytes(2u * list->count, &list->lengths))
        return false;
    DWORD total = 0;
    for (WORD i = 0; i < list->count; ++i)
        total += WordAt(list->lengths, 2u * i);
    if (!read.Bytes(total, &list->texts))
        return false;
    list->size = static_cast<DWORD>(read.Position());
    return true;
}

inline std::string EncodeTextList(const std::vector<std::string>& texts)
{
    std::string out(2 + 2 * texts.size(), '\0');
    BYTE* head = reinterpret_cast<BYTE*>(&out[0]);
    PutWord(head, static_cast<WORD>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        PutWord(head + 2 + 2 * i, static_cast<WORD>(texts[i].size()));
    for (const std::string& text : texts)
        out += text;
    return out;
}

}  // namespace tambyfmt

#endif

// The few parts of a workbook: content types, relationships, the workbook, styles
// (a bold font for the titles) and the sheet, whose XML is streamed row by row.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <vector>

#include "host/hostlimits.h"
#include "host/text.h"
#include "rowblocks.h"
#include "utf8row.h"
#include "workbook.h"
#include "xmltext.h"
#include "zipwriter.h"

namespace host {

namespace {

// Column widths in characters of the default font: the title's width and a margin,
// within these bounds. A sheet name holds at most 31 characters.
constexpr double kMinColumnWidth = 8.43;
constexpr double kMaxColumnWidth = 60;
constexpr double kColumnMargin = 2;
constexpr size_t kMaxSheetNameLength = 31;

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const char kMainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Each PartName must match a name that WriteWorkbook or AddSheetPart passes to AddPart, with a
// slash in front. The relationship parts need no Override, since the extension "rels" has a
// Default.
const char kContentTypes[] =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";

// The Target here starts from the package root, while those of the workbook's relationships start
// from the folder xl.
const char kPackageRelationships[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

// "rId1" is the id that WriteWorkbookPart puts in the sheet's r:id, so the two must change
// together.
const char kWorkbookRelationships[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

// Style 0 the default, style 1 the titles' bold.
const char kStyles[] =
    "<fonts count=\"2\">"
    "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "</fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
// Begins with a blank because it directly follows the closing quote of the cell's r attribute. The
// index counts the entries of cellXfs from 0.
const char kTitleStyle[] = " s=\"1\"";

const wchar_t kBarredInSheetNames[] = L"\\/?*[]:";
const wchar_t kDefaultSheetName[] = L"Sheet1";
const wchar_t kReservedSheetName[] = L"History";

// Column letters as spreadsheets name them: A to Z, then AA, AB, ...
std::string ColumnName(unsigned column)
{
    std::string name;
    // These digits have no zero, so 1 is taken off before each remainder and division. Column 27
    // starts with n = 28: 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 gives "A", so the name is
    // "AB".
    for (unsigned n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// The length is in bytes of the sheet's own text, before its conversion to UTF-8. A title of 5
// bytes gives 7 and is raised to 8.43, one of 20 gives 22, one of 70 is held at 60.
double ColumnWidth(std::string_view title)
{
    double width = static_cast<double>(title.size()) + kColumnMargin;
    return width < kMinColumnWidth ? kMinColumnWidth : width > kMaxColumnWidth ? kMaxColumnWidth : width;
}

// Leaves the root element open: the caller writes the content and the matching end tag. With
// relationships the prefix r is declared, which the r:id of the workbook's sheet depends on.
void WriteElementStart(Output* out, const char* name, bool relationships)
{
    out->Write(kXmlDeclaration, sizeof kXmlDeclaration - 1);
    out->Put('<');
    out->Write(name, strlen(name));
    out->Write(" xmlns=\"");
    out->Write(kMainNamespace, sizeof kMainNamespace - 1);
    out->Put('"');
    if (relationships) {
        out->Write(" xmlns:r=\"");
        out->Write(kRelationshipsNamespace, sizeof kRelationshipsNamespace - 1);
        out->Put('"');
    }
    out->Put('>');
}

// sheetName has been through SheetName, so it holds none of the control characters that
// WriteXmlAttribute cannot take.
void WriteWorkbookPart(const std::string& sheetName, Output* out)
{
    WriteElementStart(out, "workbook", true);
    out->Write("<sheets><sheet name=\"");
    WriteXmlAttribute(sheetName, out);
    out->Write("\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
}

void WriteStylesPart(Output* out)
{
    WriteElementStart(out, "styleSheet", false);
    out->Write(kStyles, sizeof kStyles - 1);
    out->Write("</styleSheet>");
}

// The sheet's start: its size, the column widths, the start of its data.
void WriteSheetStart(const Sheet& sheet, const std::vector<std::string>& names, Output* out)
{
    const unsigned rows = sheet.Rows();
    const unsigned columns = sheet.Columns();
    WriteElementStart(out, "worksheet", true);
    out->Write("<dimension ref=\"A1");
    // 3 columns and 10 rows give "A1:C10". A sheet without cells keeps the lone "A1", as
    // names[columns - 1] needs a column.
    if (rows > 0 && columns > 0) {
        out->Put(':');
        out->Write(names[columns - 1]);
        out->Write(std::to_string(rows));
    }
    out->Write("\"/>");
    // The widths come from row 0, so there must be one; without columns the cols element would be
    // empty, which the format does not allow.
    if (columns > 0 && rows > 0) {
        out->Write("<cols>");
        char col[96];
        for (unsigned column = 0; column < columns; ++column) {
            // Two numbers of 10 digits and a width of at most "60.00" make some 70 characters, so
            // the text is not cut and length is what was written.
            int length = snprintf(col, sizeof col, "<col min=\"%u\" max=\"%u\" width=\"%.2f\" customWidth=\"1\"/>",
                                  column + 1, column + 1, ColumnWidth(sheet.View(0, column)));
            out->Write(col, static_cast<size_t>(length));
        }
        out->Write("</cols>");
    }
    out->Write("<sheetData>");
}

// The most markup of a row and of a cell, beside the cell's text.
constexpr size_t kMostRowMarkup = 32;
// Put does not check for room, so markup added to WriteSheetRows must stay within these bounds.
// The longest cell, a title with preserved space, takes 86 characters with a 10-digit row number
// and a 7-letter column name.
constexpr size_t kMostCellMarkup = 96;

// Takes a literal's length from its type and leaves out the terminating zero. An array that is
// only partly filled must go through the string_view overload instead, as the row number does.
template <size_t N>
char* Put(char* at, const char (&literal)[N])
{
    memcpy(at, literal, N - 1);
    return at + N - 1;
}

char* Put(char* at, std::string_view text)
{
    memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Rows first to end - 1 (from 0); false when the text of a row cannot be converted.
// Each row is put together in memory, then written whole. cellStarts holds each
// column's "<c r=\"" and column name.
bool WriteSheetRows(const Sheet& sheet, const std::vector<std::string>& cellStarts, unsigned first, unsigned end,
                    Output* out)
{
    // Both buffers are kept from row to row to save allocations. They are local because several
    // blocks of rows may be written at once on different threads.
    Utf8Row texts;
    std::string xml;
    char number[16];
    const unsigned columns = sheet.Columns();
    for (unsigned row = first; row < end; ++row) {
        if (!texts.Convert(sheet, row))
            return false;
        // An upper bound, so that the row can be built without checks: 10 columns with 200 bytes
        // of text reserve 32 + 960 + 1400 = 2392 bytes.
        size_t most = kMostRowMarkup + columns * kMostCellMarkup + texts.Bytes() * kMostXmlBytesPerByte;
        if (xml.size() < most)
            xml.resize(most);
        std::string_view rowNumber(number, static_cast<size_t>(std::to_chars(number, number + sizeof number, row + 1).ptr - number));
        // Taken after the resize, which may move the buffer.
        char* const start = &xml[0];
        char* at = start;
        for (unsigned column = 0; column < columns; ++column) {
            CellKind kind = sheet.WrittenKind(row, column);
            std::string_view text = texts.Text(column);
            if (kind == CellKind::Empty || text.empty())
                continue;
            // The row element is opened by the first cell that is written, so at == start also
            // means that the row has no cell yet. A row that stays so is left out altogether; the
            // later ones keep their place by their r attribute.
            if (at == start) {
                at = Put(at, "<row r=\"");
                at = Put(at, rowNumber);
                at = Put(at, "\">");
            }
            at = Put(at, cellStarts[column]);
            at = Put(at, rowNumber);
            *at++ = '"';
            if (row == 0)
                at = Put(at, kTitleStyle);
            // The text goes in unescaped, which relies on WrittenKind answering Number only for
            // text without markup characters.
            if (kind == CellKind::Number) {
                at = Put(at, "><v>");
                at = Put(at, text);
                at = Put(at, "</v></c>");
                continue;
            }
            // An inline string keeps the text in its cell, so no table of strings has to be shared
            // between blocks that are written at once.
            at = NeedsPreservedSpace(text) ? Put(at, " t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                                           : Put(at, " t=\"inlineStr\"><is><t>");
            at = PutXmlString(text, at);
            at = Put(at, "</t></is></c>");
        }
        if (at == start)
            continue;
        at = Put(at, "</row>");
        out->Write(start, static_cast<size_t>(at - start));
    }
    return true;
}

// The sheet part in blocks: its start, runs of rows, its end.
bool AddSheetPart(const Sheet& sheet, ZipWriter* zip)
{
    const unsigned columns = sheet.Columns();
    std::vector<std::string> names(columns), cellStarts(columns);
    for (unsigned column = 0; column < columns; ++column) {
        names[column] = ColumnName(column);
        cellStarts[column] = "<c r=\"" + names[column];
    }
    const RowBlocks blocks(sheet.Rows(), columns);
    // Block 0 is the start, 1 to Count() are the runs of rows, Count() + 1 is the end. With 3 runs
    // AddPart gets 5 blocks, and its block 2 is run 1. Calls may overlap on several threads, so
    // this only reads what it captures.
    auto write = [&](size_t block, Output* out) {
        if (block == 0) {
            WriteSheetStart(sheet, names, out);
            return true;
        }
        if (block == blocks.Count() + 1) {
            out->Write("</sheetData></worksheet>");
            return true;
        }
        return WriteSheetRows(sheet, cellStarts, blocks.First(block - 1), blocks.End(block - 1), out);
    };
    return zip->AddPart("xl/worksheets/sheet1.xml", blocks.Count() + 2, write,
                        L"the range's text cannot be converted to UTF-8");
}

}  // namespace

std::wstring SheetName(const std::wstring& viewName)
{
    // Cut before the apostrophes are looked at, since the cut may leave one at the end. The
    // replacements below keep the length.
    std::wstring name = viewName.substr(0, kMaxSheetNameLength);
    for (wchar_t& c : name)
        if (c < 0x20 || c == 0x7F || wcschr(kBarredInSheetNames, c))
            c = L'_';
    if (!name.empty() && name.front() == L'\'')
        name.front() = L'_';
    if (!name.empty() && name.back() == L'\'')
        name.back() = L'_';
    // Characters are replaced and not removed, so only an empty view name gets here.
    if (name.empty())
        return kDefaultSheetName;
    // The comparison ignores case: "history" becomes "history_". The added character cannot pass
    // the limit, as the name has 7 characters here.
    if (_wcsicmp(name.c_str(), kReservedSheetName) == 0)
        name += L'_';
    return name;
}

bool WriteWorkbook(const Sheet& sheet, const std::string& viewName, Output* out, std::wstring* error)
{
    const std::string sheetName = WideToUtf8(SheetName(AnsiToWide(viewName)));
    ZipWriter zip(out);
    // The inner function keeps only the pointer, so the text must outlive the call to AddPart; the
    // constants above do.
    auto literal = [](const char* text) {
        return [text](Output* part) {
            part->Write(kXmlDeclaration, sizeof kXmlDeclaration - 1);
            part->Write(text, strlen(text));
        };
    };
    // The chain stops at the first failure, so zip.Error() tells of that one. Finish comes last
    // because it writes the directory of the parts added before it.
    bool ok = zip.AddPart("[Content_Types].xml", literal(kContentTypes)) &&
              zip.AddPart("_rels/.rels", literal(kPackageRelationships)) &&
              zip.AddPart("xl/workbook.xml", [&](Output* part) { WriteWorkbookPart(sheetName, part); }) &&
              zip.AddPart("xl/_rels/workbook.xml.rels", literal(kWorkbookRelationships)) &&
              zip.AddPart("xl/styles.xml", WriteStylesPart) && AddSheetPart(sheet, &zip) && zip.Finish();
    if (!ok)
        *error = zip.Error();
    return ok;
}

}  // namespace host

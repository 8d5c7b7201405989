// The browse dialog's resources as stored in Corvane.dll: template 103 field by field
// (styles, dialog units, texts, font) and the three 16-colour tree bitmaps.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/resources/resource.h"

namespace {

// Bounded reader over a resource's bytes: every read fails instead of running past the end.
class ResourceReader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    ResourceReader(const BYTE* bytes, size_t length) : data(bytes), size(length) {}

    bool Word(WORD* out) { return Bytes(out, sizeof *out); }
    bool Dword(DWORD* out) { return Bytes(out, sizeof *out); }
    bool Short(short* out) { return Bytes(out, sizeof *out); }
    // A string or an ordinal (0xFFFF, then the number): ordinal -1 for a string.
    bool TextOrOrdinal(std::wstring* text, int* ordinal)
    {
        // The first word decides the form. 0xFFFF 0x0080 gives ordinal 128 and an empty text; a
        // lone 0 gives an empty text and ordinal -1, which is how an absent menu or class reads.
        WORD first = 0;
        *ordinal = -1;
        text->clear();
        if (!Word(&first))
            return false;
        if (first == 0xFFFF) {
            WORD number = 0;
            if (!Word(&number))
                return false;
            *ordinal = number;
            return true;
        }
        // Begins with the word already read and ends once the terminating zero is consumed, so the
        // next field starts right behind it. Bytes that end before the zero make the read fail.
        for (WORD c = first; c; ) {
            text->push_back(static_cast<wchar_t>(c));
            if (!Word(&c))
                return false;
        }
        return true;
    }
    bool Text(std::wstring* text)
    {
        // An ordinal comes from a WORD and is never negative, so -1 can only mean a string.
        int ordinal = -1;
        return TextOrOrdinal(text, &ordinal) && ordinal == -1;
    }
    bool AlignDword()
    {
        // Rounds the offset from the start of the resource up to a multiple of four: 18 becomes
        // 20, and 20 stays. If the padding would pass the end, the position is left alone.
        size_t aligned = (at + 3) & ~static_cast<size_t>(3);
        if (aligned > size)
            return false;
        at = aligned;
        return true;
    }

private:
    bool Bytes(void* out, size_t count)
    {
        // at never exceeds size, so the subtraction cannot wrap, whereas at + count could. A
        // failed read moves nothing.
        if (count > size - at)
            return false;
        memcpy(out, data + at, count);
        at += count;
        return true;
    }

    const BYTE* data;
    size_t size;
    size_t at = 0;
};

std::wstring Wide(const char* utf8)
{
    // With -1 as the source length the count includes the terminating zero: "OK" gives 3 and a
    // string of 2. Empty text gives 1 and skips the second call; a failed conversion gives 0 and
    // also ends as an empty string.
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring result(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1)
        MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &result[0], length);
    return result;
}

// One control in the template. Either classOrdinal is set and className is empty, or classOrdinal
// is -1 and className holds the name.
struct Control {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    WORD id;
    int classOrdinal;
    std::wstring className;
    std::wstring text;
};

// pointSize and font keep their defaults unless the style has DS_SETFONT.
struct Template {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int menuOrdinal = -1;
    std::wstring menu;
    int classOrdinal = -1;
    std::wstring className;
    std::wstring caption;
    WORD pointSize = 0;
    std::wstring font;
    std::vector<Control> controls;
};

// Reads the fields in the order they are stored; the || chains keep that order and stop at the
// first failure. On false, out may be partly filled, and controls are appended, so pass a fresh
// Template.
bool ReadTemplate(HMODULE module, int id, Template* out)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!found)
        return false;
    auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    ResourceReader in(data, SizeofResource(module, found));
    WORD count = 0;
    if (!in.Dword(&out->style) || !in.Dword(&out->exStyle) || !in.Word(&count) || !in.Short(&out->x) ||
        !in.Short(&out->y) || !in.Short(&out->cx) || !in.Short(&out->cy) ||
        !in.TextOrOrdinal(&out->menu, &out->menuOrdinal) || !in.TextOrOrdinal(&out->className, &out->classOrdinal) ||
        !in.Text(&out->caption))
        return false;
    // The font fields exist only with DS_SETFONT. Reading them without it would swallow the start
    // of the first control.
    if ((out->style & DS_SETFONT) && (!in.Word(&out->pointSize) || !in.Text(&out->font)))
        return false;
    for (WORD i = 0; i < count; ++i) {
        Control c = {};
        int titleOrdinal = -1;
        WORD extra = 0;
        // Each control starts on a DWORD boundary, but the texts before it end on any word, hence
        // the alignment first. The last word counts creation data; anything but 0 is refused
        // because the loop does not step over such data. titleOrdinal is not looked at, so a title
        // given by number would arrive as an empty text.
        if (!in.AlignDword() || !in.Dword(&c.style) || !in.Dword(&c.exStyle) || !in.Short(&c.x) || !in.Short(&c.y) ||
            !in.Short(&c.cx) || !in.Short(&c.cy) || !in.Word(&c.id) || !in.TextOrOrdinal(&c.className, &c.classOrdinal) ||
            !in.TextOrOrdinal(&c.text, &titleOrdinal) || !in.Word(&extra) || extra != 0)
            return false;
        out->controls.push_back(c);
    }
    return true;
}

class CorvaneResourcesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        corvane = LoadLibraryA("Corvane.dll");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on a
        // loaded module.
        ASSERT_NE(nullptr, corvane);
    }
    void TearDown() override { FreeLibrary(corvane); }

    HMODULE corvane = nullptr;
};

const int kButtonClass = 0x0080;

}  // namespace

TEST_F(CorvaneResourcesDialog, DialogTemplateIsExact)
{
    Template t;
    ASSERT_TRUE(ReadTemplate(corvane, IDD_BROWSE, &t));
    // The number pins the stored bits and the next line names them: 0x80000000, 0x10000000,
    // 0x00C00000 and 0x00080000 for the window styles, 0x80 and 0x40 for the dialog styles.
    EXPECT_EQ(0x90C800C0u, t.style);
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT), t.style);
    EXPECT_EQ(0u, t.exStyle);
    EXPECT_EQ(0, t.x);
    EXPECT_EQ(0, t.y);
    EXPECT_EQ(202, t.cx);
    EXPECT_EQ(125, t.cy);
    EXPECT_TRUE(t.menu.empty() && t.menuOrdinal == -1);
    EXPECT_TRUE(t.className.empty() && t.classOrdinal == -1);
    EXPECT_EQ(Wide(u8"Tambyﾃﾞｰﾀﾍﾞｰｽを開く"), t.caption);
    EXPECT_EQ(9, t.pointSize);
    EXPECT_EQ(Wide(u8"ＭＳ Ｐゴシック"), t.font);

    // Rows stand in the order of the controls in the template, which is also their tab order; they
    // are compared by position, not by id.
    struct Expected {
        WORD id;
        int classOrdinal;
        const char* className;
        const char* text;
        DWORD style;
        short x, y, cx, cy;
    } expected[] = {
        {IDOK, kButtonClass, "", u8"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 158, 4, 40, 12},
        {IDCANCEL, kButtonClass, "", u8"ｷｬﾝｾﾙ", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 158, 20, 40, 12},
        {IDC_BROWSE_TREE, -1, "SysTreeView32", u8"Generic1",
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_DISABLEDRAGDROP, 4, 4, 150, 117},
    };
    // Fatal, because the loop below indexes three controls without a further check.
    ASSERT_EQ(3u, t.controls.size());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Control& c = t.controls[i];
        const Expected& e = expected[i];
        EXPECT_EQ(e.id, c.id);
        EXPECT_EQ(e.classOrdinal, c.classOrdinal);
        // Window class names are case-insensitive; windres stores them upper-cased.
        EXPECT_EQ(0, lstrcmpiW(Wide(e.className).c_str(), c.className.c_str()));
        EXPECT_EQ(Wide(e.text), c.text);
        EXPECT_EQ(e.style, c.style);
        EXPECT_EQ(0u, c.exStyle);
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, c.y);
        EXPECT_EQ(e.cx, c.cx);
        EXPECT_EQ(e.cy, c.cy);
    }
}

// Each bitmap: 16 x 16, 4 bits a pixel with the VGA palette, white in every corner,
// and the colour that makes its picture covering a good part of it.
TEST_F(CorvaneResourcesDialog, TreeBitmapsAreSixteenColourPicturesOnWhite)
{
    // RGBQUAD holds blue, green, red in that order, so entry 11, {0, 0xFF, 0xFF}, is yellow and
    // entry 14, {0xFF, 0xFF, 0}, is cyan.
    const RGBQUAD vga[16] = {
        {0, 0, 0, 0}, {0, 0, 0x80, 0}, {0, 0x80, 0, 0}, {0, 0x80, 0x80, 0},
        {0x80, 0, 0, 0}, {0x80, 0, 0x80, 0}, {0x80, 0x80, 0, 0}, {0xC0, 0xC0, 0xC0, 0},
        {0x80, 0x80, 0x80, 0}, {0, 0, 0xFF, 0}, {0, 0xFF, 0, 0}, {0, 0xFF, 0xFF, 0},
        {0xFF, 0, 0, 0}, {0xFF, 0, 0xFF, 0}, {0xFF, 0xFF, 0, 0}, {0xFF, 0xFF, 0xFF, 0},
    };
    const int kWhite = 15, kYellow = 11, kDarkYellow = 3, kCyan = 14, kDarkCyan = 6;
    // The minimums are pixel counts out of 256. They leave room for details of the drawing while
    // an empty or wrongly coloured picture fails.
    struct Case { int id; int colour; int atLeast; int secondColour; int secondAtLeast; } cases[] = {
        {IDB_PAGE_CLOSED, kYellow, 100, kDarkYellow, 10},
        {IDB_PAGE_OPEN, kYellow, 50, kDarkYellow, 30},
        {IDB_DATABASE, kCyan, 80, kDarkCyan, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HRSRC found = FindResourceA(corvane, MAKEINTRESOURCEA(c.id), MAKEINTRESOURCEA(2));  // RT_BITMAP
        ASSERT_NE(nullptr, found);
        DWORD size = SizeofResource(corvane, found);
        auto* data = static_cast<const BYTE*>(LockResource(LoadResource(corvane, found)));
        // 40 bytes of header, 64 of palette and 128 of pixels make 232. The check is fatal because
        // everything below reads that far through raw pointers.
        ASSERT_GE(size, sizeof(BITMAPINFOHEADER) + sizeof vga + 16 * 8);
        BITMAPINFOHEADER header;
        memcpy(&header, data, sizeof header);
        EXPECT_EQ(16, header.biWidth);
        // A positive height also means that the rows are stored bottom-up, which the pixel lookup
        // below depends on.
        EXPECT_EQ(16, header.biHeight);
        EXPECT_EQ(4, header.biBitCount);
        EXPECT_EQ(static_cast<DWORD>(BI_RGB), header.biCompression);
        EXPECT_EQ(0, memcmp(data + header.biSize, vga, sizeof vga));

        const BYTE* pixels = data + header.biSize + sizeof vga;
        auto pixel = [&](int x, int y) {  // bottom-up rows of 8 bytes, high nibble first
            // Sixteen pixels of 4 bits fill 8 bytes, already a multiple of four, so rows have no
            // padding. Pixel (3, 0) is in byte 15 * 8 + 1 = 121, low nibble.
            BYTE pair = pixels[(15 - y) * 8 + x / 2];
            return x % 2 ? pair & 0x0F : pair >> 4;
        };
        EXPECT_EQ(kWhite, pixel(0, 0));
        EXPECT_EQ(kWhite, pixel(15, 0));
        EXPECT_EQ(kWhite, pixel(0, 15));
        EXPECT_EQ(kWhite, pixel(15, 15));
        int counts[16] = {};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ++counts[pixel(x, y)];
        EXPECT_GE(counts[c.colour], c.atLeast);
        EXPECT_GE(counts[c.secondColour], c.secondAtLeast);

        // Beyond the raw bytes, GDI has to accept the resource too. The bitmap belongs to the
        // caller and is deleted at the end of each pass.
        HBITMAP loaded = LoadBitmapA(corvane, MAKEINTRESOURCEA(c.id));
        ASSERT_NE(nullptr, loaded);
        BITMAP shape = {};
        GetObjectA(loaded, sizeof shape, &shape);
        EXPECT_EQ(16, shape.bmWidth);
        EXPECT_EQ(16, shape.bmHeight);
        DeleteObject(loaded);
    }
}

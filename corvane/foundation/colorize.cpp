// servicesColorizeBitmap: a monochrome mask of the pixels of one colour, then a
// raster operation that paints the new colour through it.
#include <windows.h>

#include "services.h"

namespace {

// result = source AND brush OR NOT source AND destination
const DWORD ROP_PAINT_THROUGH_MASK = 0xE20746;

class GdiObject {
public:
    explicit GdiObject(HGDIOBJ held) : object(held) {}
    ~GdiObject() { if (object) DeleteObject(object); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    HGDIOBJ get() const { return object; }

private:
    HGDIOBJ object;
};

class MemoryDc {
public:
    MemoryDc() : dc(CreateCompatibleDC(nullptr)) {}
    ~MemoryDc() { if (dc) DeleteDC(dc); }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC get() const { return dc; }

private:
    HDC dc;
};

// Selects an object into a context and puts the previous one back at scope exit.
class Selection {
public:
    Selection(HDC context, HGDIOBJ object)
        : dc(context), previous(context && object ? SelectObject(context, object) : nullptr) {}
    ~Selection() { if (previous && previous != HGDI_ERROR) SelectObject(dc, previous); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    bool ok() const { return previous && previous != HGDI_ERROR; }

private:
    HDC dc;
    HGDIOBJ previous;
};

}  // namespace

void servicesColorizeBitmap(void* bitmap, unsigned long from, unsigned long to)
{
    HBITMAP image = static_cast<HBITMAP>(bitmap);
    if (!image)
        return;
    BITMAP info;
    if (!GetObjectA(image, sizeof info, &info))
        return;
    const int width = info.bmWidth;
    const int height = info.bmHeight;

    GdiObject mask(CreateBitmap(width, height, 1, 1, nullptr));
    MemoryDc imageDc;
    MemoryDc maskDc;
    if (!mask.get() || !imageDc.get() || !maskDc.get())
        return;
    Selection imageSelected(imageDc.get(), image);
    Selection maskSelected(maskDc.get(), mask.get());
    if (!imageSelected.ok() || !maskSelected.ok())
        return;

    PatBlt(maskDc.get(), 0, 0, width, height, WHITENESS);
    // Colour to monochrome: pixels of the background colour become white, others black.
    const COLORREF background = SetBkColor(imageDc.get(), from);
    BitBlt(maskDc.get(), 0, 0, width, height, imageDc.get(), 0, 0, SRCCOPY);
    SetBkColor(imageDc.get(), background);

    GdiObject brush(CreateSolidBrush(to));
    if (!brush.get())
        return;
    Selection brushSelected(imageDc.get(), brush.get());
    if (brushSelected.ok())
        BitBlt(imageDc.get(), 0, 0, width, height, maskDc.get(), 0, 0, ROP_PAINT_THROUGH_MASK);
}

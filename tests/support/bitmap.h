// Reading a bitmap's pixels for tests, and making a small one.
#ifndef TESTS_SUPPORT_BITMAP_H
#define TESTS_SUPPORT_BITMAP_H

#include <windows.h>

#include <vector>

// Row by row from the top, as GetPixel sees them in a memory context.
inline std::vector<COLORREF> ReadPixels(HBITMAP bitmap)
{
    std::vector<COLORREF> pixels;
    BITMAP info;
    if (!GetObjectA(bitmap, sizeof info, &info))
        return pixels;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, previous);
    DeleteDC(dc);
    return pixels;
}

// A screen-compatible bitmap painted with colors, row by row from the top.
inline HBITMAP MakeBitmap(int width, const std::vector<COLORREF>& colors)
{
    const int height = static_cast<int>(colors.size()) / width;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(dc, x, y, colors[y * width + x]);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return bitmap;
}

#endif

// The GDI objects and windows of this process, for tests that prove that repeated work
// does not make them grow.
#ifndef TESTS_SUPPORT_GUIOBJECTS_H
#define TESTS_SUPPORT_GUIOBJECTS_H

namespace support {

// GetGuiResources where it counts them; under Wine, whose GetGuiResources gives 0, the
// used entries of the process's GDI handle table, once that table has been seen to count
// eight bitmaps made and deleted. -1 when neither works.
long CountGdiObjects();
// Windows of this process, child windows included.
long CountWindows();

}  // namespace support

#endif

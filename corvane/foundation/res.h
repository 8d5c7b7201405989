// res: one module whose string table, bitmaps and dialog templates are loaded, either
// borrowed (an instance handle already loaded) or loaded by path and freed at
// termination.
#ifndef CORVANE_RES_H
#define CORVANE_RES_H

#include "base.h"
#include "limits.h"

class CORVANE_API res : public base {
public:
    res();
    ~res();
    CORVANE_DELETING_DESTRUCTOR(res)
    int Validate() const override;

    // Borrows instance; a null instance keeps the handle held so far.
    int resInitialize(void* instance);
    // Loads the module at path; freed by resTerminate.
    int resInitialize(const char* path);
    int resTerminate();
    void* resGetInstance() const;
    // bitmap receives an HBITMAP owned by the caller; colorize turns light grey
    // (RGB 192, 192, 192) into the button-face colour.
    int resLoadBitmap(int id, void** bitmap, int colorize);
    // buffer holds RESOURCE_STRING_SIZE bytes; longer strings are cut.
    int resLoadString(int id, char* buffer);

protected:
    void* module;  // HINSTANCE
    int ownsModule;
};

#endif

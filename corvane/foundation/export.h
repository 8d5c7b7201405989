// Import/export decoration of Corvane's exported classes and functions. Corvane's own
// code is compiled with CORVANE_BUILD and exports them; a program that links that
// code into itself instead of loading Corvane.dll (the in-process tests) defines
// CORVANE_LINKED_IN and calls them directly; every other program imports them.
#ifndef CORVANE_EXPORT_H
#define CORVANE_EXPORT_H

#if defined(CORVANE_BUILD)
#define CORVANE_API __declspec(dllexport)
#elif defined(CORVANE_LINKED_IN)
#define CORVANE_API
#else
#define CORVANE_API __declspec(dllimport)
#endif

// Names the first slot of a class's g++ virtual table (past its offset-to-top and type
// information words) as the platform's compiler names a virtual table, for programs of
// that ABI; Corvane.def exports the name as data. Used at file scope in the file that
// emits the table.
#define CORVANE_MSVC_VTABLE(msvcName, gnuName) \
    asm(".globl \"_" msvcName "\"\n\t.set \"_" msvcName "\", _" gnuName "+8")

#endif

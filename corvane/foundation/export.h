// Import/export decoration of Corvane's exported classes and functions.
#ifndef CORVANE_EXPORT_H
#define CORVANE_EXPORT_H

#ifdef CORVANE_BUILD
#define CORVANE_API __declspec(dllexport)
#else
#define CORVANE_API __declspec(dllimport)
#endif

#endif

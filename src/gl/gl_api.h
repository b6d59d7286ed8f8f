// <GL/gl.h> for every build. The Windows GL header wants APIENTRY and
// WINGDIAPI from <windows.h>; defining them here keeps the GL library free
// of OS headers.
#pragma once

#if defined(_WIN32) && !defined(APIENTRY)
#define APIENTRY __stdcall
#endif
#if defined(_WIN32) && !defined(WINGDIAPI)
#define WINGDIAPI __declspec(dllimport)
#endif
#include <GL/gl.h>

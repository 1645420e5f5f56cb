// What the desktop code calls that WebGL2 lacks, done the WebGL2 way: a program is the show's
// fragments rewritten for GLSL ES 3.00 and linked with one full-screen-triangle vertex shader;
// the rectangle is that triangle; the legacy clamp is the edge clamp.
#pragma once

#include <GLES3/gl3.h>

#ifndef GL_CLAMP
#define GL_CLAMP GL_CLAMP_TO_EDGE
#endif

GLuint glCreateShaderProgramv(GLenum type, GLsizei count, const char* const* strings);
void glRecti(GLint x1, GLint y1, GLint x2, GLint y2);

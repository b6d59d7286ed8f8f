/*
 * Sends the reference triangle stream straight to OpenGL through a sink, as a single batch in the
 * current context.
 */
#include "reference/gl_frame.h"

#include "gl/gl_api.h"
#include "reference/frame.h"
#include "reference/triangles.h"

namespace velorin {

namespace {

struct GlImmediateSink {
  void Begin() { glBegin(GL_TRIANGLES); }
  // The normal is set once and stays current for all three vertices; each colour must precede its
  // vertex, which captures it.
  void Triangle(const Normal& n, const Corner& a, const Corner& b, const Corner& c) {
    glNormal3fv(&n.x);
    glColor3fv(&a.colour.x);
    glVertex3fv(&a.pos.x);
    glColor3fv(&b.colour.x);
    glVertex3fv(&b.pos.x);
    glColor3fv(&c.colour.x);
    glVertex3fv(&c.pos.x);
  }
  void End() { glEnd(); }
};

}  // namespace

void DrawTriangles(const SurfaceState& s) {
  GlImmediateSink sink;
  EmitTriangles(s, sink);
}

void RenderFrame(SaverState& s) {
  PrepareFrame(s);
  DrawTriangles(s);
}

}  // namespace velorin

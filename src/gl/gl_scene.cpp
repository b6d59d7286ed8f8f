#include "gl/gl_scene.h"

#include "gl/gl_api.h"

#include "render/frame.h"
#include "render/triangles.h"
#include "gl/vertex_arrays.h"

namespace velorin {

namespace {

// Immediate mode, exactly the calls of the stream: one normal per triangle,
// then colour and position per vertex.
struct GlImmediateSink {
  void Begin() { glBegin(GL_TRIANGLES); }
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

// Drawing happens on one thread; the chunk buffers are kept between frames.
VertexArraySink& ArraySink() {
  static VertexArraySink sink;
  return sink;
}


}  // namespace

void InitGL(const SurfaceState& s, int viewportBottom) {
  static const GLfloat kLightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  static const GLfloat kLightDiffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  static const GLfloat kLightSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  static const GLfloat kLightPosition[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  static const GLfloat kSpotDirection[3] = {0.0f, 0.0f, -1.0f};
  static const GLfloat kMaterialAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  static const GLfloat kMaterialDiffuse[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  static const GLfloat kMaterialSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  static const GLfloat kMaterialEmission[4] = {0.2f, 0.2f, 0.2f, 1.0f};

  glViewport(0, viewportBottom, s.ViewWidth, s.ViewHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-0.495, 0.495, -0.495, 0.495, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_COLOR_MATERIAL);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glEnable(GL_NORMALIZE);
  glEnable(GL_LIGHTING);
  glLightfv(GL_LIGHT0, GL_AMBIENT, kLightAmbient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightDiffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, kLightSpecular);
  glLightfv(GL_LIGHT0, GL_POSITION, kLightPosition);
  glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, kSpotDirection);
  glMaterialfv(GL_FRONT, GL_AMBIENT, kMaterialAmbient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, kMaterialDiffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, kMaterialSpecular);
  glMaterialfv(GL_FRONT, GL_EMISSION, kMaterialEmission);
  glMaterialf(GL_FRONT, GL_SHININESS, 5.0f);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  glEnable(GL_LIGHT0);
}

void DrawTriangles(const SurfaceState& s, GlPath path) {
  if (path == GlPath::Immediate) {
    GlImmediateSink sink;
    EmitTriangles(s, sink);
    return;
  }
  EmitTriangles(s, ArraySink());
}

void RenderFrame(SaverState& s, GlPath path) {
  PrepareFrame(s);
  DrawTriangles(s, path);
}

void RenderFrame(SaverSession& session, GlPath path) {
  if (path == GlPath::Immediate) {
    session.PrepareFrame();
    DrawTriangles(session.State(), path);
    return;
  }
  // Each band drawn here while the session's workers make the next.
  session.FrameInChunks([](const VertexChunk& chunk) { DrawChunk(chunk); });
}

}  // namespace velorin

/*
 * Sets up fixed-function OpenGL and draws a session's frames through client vertex arrays. The
 * calls need a current context, and InitGL must have run in it before the first frame, since
 * drawing relies on the lights, matrices and culling it sets. DrawFrame clears and then calls
 * RenderFrame, which passes each chunk to DrawChunk; a caller that uses RenderFrame directly does
 * its own clearing.
 */
#include "gl/gl_scene.h"

#include "gl/gl_api.h"

namespace velorin {

void InitGL(int width, int height, int viewportBottom) {
  static const GLfloat kLightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  static const GLfloat kLightDiffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  static const GLfloat kLightSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  static const GLfloat kLightPosition[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  static const GLfloat kSpotDirection[3] = {0.0f, 0.0f, -1.0f};
  static const GLfloat kMaterialAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  static const GLfloat kMaterialDiffuse[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  static const GLfloat kMaterialSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  static const GLfloat kMaterialEmission[4] = {0.2f, 0.2f, 0.2f, 1.0f};

  glViewport(0, viewportBottom, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The visible volume is 0.99 wide and high whatever the window's shape, so a viewport that is
  // not square stretches the picture.
  glOrtho(-0.495, 0.495, -0.495, 0.495, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // With OpenGL's default tracking mode, the colour of each vertex acts as its ambient and diffuse
  // material, which is how the colour array shows under lighting.
  glEnable(GL_COLOR_MATERIAL);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glEnable(GL_NORMALIZE);
  glEnable(GL_LIGHTING);
  glLightfv(GL_LIGHT0, GL_AMBIENT, kLightAmbient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightDiffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, kLightSpecular);
  // OpenGL transforms the position by the modelview matrix current at this call. The identity
  // loaded above therefore fixes the light relative to the viewer.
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

void Reshape(SaverSession& session, int width, int height, int viewportBottom) {
  session.Resize(width, height);
  InitGL(width, height, viewportBottom);
}

void DrawFrame(SaverSession& session) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RenderFrame(session);
}

void RenderFrame(SaverSession& session) {
  // Each band drawn here while the session's workers make the next.
  session.FrameInChunks([](const VertexChunk& chunk) { DrawChunk(chunk); });
}

void DrawChunk(const VertexChunk& chunk) {
  const ArrayVertex* v = chunk.Vertices();
  // Returns before any array state is touched, and before `v[0]` is used for a chunk without
  // vertices.
  if (chunk.VertexCount() == 0) return;
  const GLsizei stride = static_cast<GLsizei>(sizeof(ArrayVertex));
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  // The three arrays are interleaved in ArrayVertex, hence the shared stride. OpenGL keeps just
  // the addresses and reads the data at glDrawArrays, so the chunk must stay unchanged until the
  // loop ends.
  glNormalPointer(GL_FLOAT, stride, &v[0].normal.x);
  glColorPointer(3, GL_FLOAT, stride, &v[0].colour.x);
  glVertexPointer(3, GL_FLOAT, stride, &v[0].pos.x);
  for (const VertexRun& run : chunk.Runs())
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}

}  // namespace velorin

// velorin-web: the browser shell. Like the other shells it owns only the
// window side (here the canvas and its WebGL context); the clock and the
// controls live in page.js, which calls the functions exported below. The
// session, the settings table and the address rule are the core's.
//
// Drawing: WebGL 1 has no fixed-function pipeline, so a small shader pair
// states the GL 1.1 scene of gl/gl_scene.cpp exactly: its projection, its
// one positional light with local viewer and colour material, culling and
// smooth shading. Emscripten's legacy GL emulation would not draw the same
// picture: its lighting (3.1.6) takes every light as directional, lights as
// from an infinitely distant viewer, and uses the glMaterial colours instead
// of tracking the vertex colour, while the scene has a positional light, a
// local viewer and colour material. That lighting is small enough to write
// out in full here.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/address_query.h"
#include "app/session.h"
#include "app/shell_rules.h"
#include "render/vertex_chunk.h"
#include "settings/settings_table.h"

namespace velorin {
namespace {

// The GL 1.1 scene as InitGL sets it up, per vertex as GL 1.1 lights:
//  - modelview identity, so eye coordinates are the object's;
//  - glOrtho(-0.495, 0.495, -0.495, 0.495, -1, 1): ndc = (x, y, -z) / (0.495, 0.495, 1);
//  - GL_NORMALIZE: the normal made unit length (a zero normal stays zero);
//  - GL_COLOR_MATERIAL in its default AMBIENT_AND_DIFFUSE mode: the vertex
//    colour c is both the material's ambient and its diffuse colour, so the
//    glMaterial ambient and diffuse values never show;
//  - the colour: emission 0.2 + c * 0.2 (light model ambient, default 0.2)
//    + c * 0.2 (light ambient) + max(n.L, 0) * c * 0.5 (diffuse)
//    + f * max(n.H, 0)^5 * 0.5 * 0.5 (specular), clamped to [0, 1], where
//    the light is positional at (0, 0, 1) (L = unit(light - V)), the viewer
//    is local at the eye's origin (E = unit(-V)), H = unit(L + E), and f is 1
//    only when n.L > 0. Attenuation is 1 and the spot cutoff is 180: no spot.
// highp: a vertex shader's default, and what the lighting needs.
const char kVertexShader[] = R"(
attribute vec3 aNormal;
attribute vec3 aColour;
attribute vec3 aPos;
varying vec3 vColour;

vec3 Unit(vec3 v) {
  float len = length(v);
  return len > 0.0 ? v / len : v;
}

void main() {
  vec3 c = aColour;
  vec3 n = Unit(aNormal);
  vec3 L = Unit(vec3(0.0, 0.0, 1.0) - aPos);
  vec3 E = Unit(-aPos);
  vec3 H = Unit(L + E);
  float nl = max(dot(n, L), 0.0);
  float specular = nl > 0.0 ? pow(max(dot(n, H), 0.0), 5.0) : 0.0;
  vec3 colour = vec3(0.2) + c * 0.2 + c * 0.2 + nl * c * 0.5 + vec3(specular * 0.25);
  vColour = clamp(colour, 0.0, 1.0);
  gl_Position = vec4(aPos.x / 0.495, aPos.y / 0.495, -aPos.z, 1.0);
}
)";

// Smooth shading: the lit colours interpolated across each triangle.
const char kFragmentShader[] = R"(
precision mediump float;
varying vec3 vColour;
void main() { gl_FragColor = vec4(vColour, 1.0); }
)";

enum Attribute : GLuint { kNormal = 0, kColour = 1, kPos = 2 };

const SettingSpec* PageSetting(int index) {
  const std::vector<const SettingSpec*>& page = PageSettings();
  return index >= 0 && index < static_cast<int>(page.size()) ? page[index] : nullptr;
}

// A shader compiled; what its compiler said, when it failed, added to LOG.
GLuint Compile(GLenum kind, const char* source, std::string& log) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[1024] = {0};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    log += kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ";
    log += text;
    log += "\n";
  }
  return shader;
}

// The page's one picture: its session on a pool without threads (the web
// build has none), its context and the GL objects that draw the chunks.
struct Page {
  WorkerPool pool{1};
  SaverSession session{pool};
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  GLuint program = 0;
  GLuint buffer = 0;
  int width = 0;
  int height = 0;
  std::string query;  // the last one handed to the page
  std::string glLog;  // why the shaders failed, for velorin_gl_log
  double frameMs = 0;     // velorin_frame_time_ms
  double handOverMs = 0;
};

std::unique_ptr<Page> page;

// The GL state the picture needs in the current context: the shader pair,
// the vertex buffer, culling, the clear colour. Made at the start and again
// when a lost context is given back, since a lost context's objects are gone.
bool BuildGl(Page& p);

// The width and height of the drawing buffer, which a browser may make
// smaller than the canvas asked for (a 4K canvas on many GPUs); the
// requested size when the context has none to tell.
void BufferSize(const Page& p, int& width, int& height) {
  int w = 0, h = 0;
  if (emscripten_webgl_get_drawing_buffer_size(p.context, &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w > 0 && h > 0) {
    width = w;
    height = h;
  }
}

bool CreateContext(Page& p) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.majorVersion = 1;
  attrs.minorVersion = 0;
  p.context = emscripten_webgl_create_context("#saver", &attrs);
  if (p.context <= 0) return false;
  emscripten_webgl_make_context_current(p.context);
  return true;
}

bool BuildGl(Page& p) {
  p.glLog.clear();
  p.program = glCreateProgram();
  glAttachShader(p.program, Compile(GL_VERTEX_SHADER, kVertexShader, p.glLog));
  glAttachShader(p.program, Compile(GL_FRAGMENT_SHADER, kFragmentShader, p.glLog));
  glBindAttribLocation(p.program, kNormal, "aNormal");
  glBindAttribLocation(p.program, kColour, "aColour");
  glBindAttribLocation(p.program, kPos, "aPos");
  glLinkProgram(p.program);
  GLint ok = GL_FALSE;
  glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[1024] = {0};
    glGetProgramInfoLog(p.program, sizeof text, nullptr, text);
    p.glLog += "program: ";
    p.glLog += text;
    return false;
  }
  glUseProgram(p.program);
  // One buffer, refilled for each chunk: the attributes point into it once
  // and for all, since refilling keeps the buffer object they name.
  static_assert(sizeof(ArrayVertex) == 36, "interleaved normal, colour, position as float32");
  const GLsizei stride = sizeof(ArrayVertex);
  glGenBuffers(1, &p.buffer);
  glBindBuffer(GL_ARRAY_BUFFER, p.buffer);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ArrayVertex, normal)));
  glVertexAttribPointer(kColour, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ArrayVertex, colour)));
  glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ArrayVertex, pos)));
  glEnableVertexAttribArray(kNormal);
  glEnableVertexAttribArray(kColour);
  glEnableVertexAttribArray(kPos);

  // Back faces culled, counter-clockwise in front; no depth test: the
  // stream's order paints later triangles over earlier ones.
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glViewport(0, 0, p.width, p.height);
  return true;
}

// One chunk in a single draw: its runs are consecutive, and the split by
// clipping only helps a GL 1.1 software driver; here every draw is a call
// out to JavaScript, so fewer are better.
void DrawChunk(const VertexChunk& chunk) {
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(chunk.VertexCount() * sizeof(ArrayVertex)),
               chunk.Vertices(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(chunk.VertexCount()));
}

const char* Keep(std::string text) {
  page->query = std::move(text);
  return page->query.c_str();
}

}  // namespace
}  // namespace velorin

using velorin::page;
using velorin::PageSetting;
using velorin::SettingSpec;

extern "C" {

// The settings table as the page builds its controls from it: entries
// 0..count-1, in the table's (and the address's) order.
EMSCRIPTEN_KEEPALIVE int velorin_setting_count() {
  return static_cast<int>(velorin::PageSettings().size());
}
EMSCRIPTEN_KEEPALIVE const char* velorin_setting_option(int i) {
  const SettingSpec* e = PageSetting(i);
  return e ? e->option : "";
}
EMSCRIPTEN_KEEPALIVE const char* velorin_setting_label(int i) {
  const SettingSpec* e = PageSetting(i);
  return e ? e->label : "";
}
EMSCRIPTEN_KEEPALIVE int velorin_setting_low(int i) {
  const SettingSpec* e = PageSetting(i);
  return e ? e->low : 0;
}
EMSCRIPTEN_KEEPALIVE int velorin_setting_high(int i) {
  const SettingSpec* e = PageSetting(i);
  return e ? e->high : 0;
}
EMSCRIPTEN_KEEPALIVE int velorin_setting_default(int i) {
  const SettingSpec* e = PageSetting(i);
  return e ? e->defaultValue : 0;
}
EMSCRIPTEN_KEEPALIVE int velorin_setting_is_flag(int i) {
  const SettingSpec* e = PageSetting(i);
  return e && e->IsFlag() ? 1 : 0;
}

// Starts the picture on the canvas #saver of width x height pixels (or the
// drawing buffer the browser gave, when smaller) with the settings an
// address query gives (the address rule), the seed it names or else a clock
// seed, and the full-screen sizing rule. 1 when it runs; 0 when the canvas
// has no WebGL context; -1 when the shaders do not build (velorin_gl_log
// says why).
EMSCRIPTEN_KEEPALIVE int velorin_start(int width, int height, const char* query) {
  page = std::make_unique<velorin::Page>();
  if (!velorin::CreateContext(*page)) {
    page.reset();
    return 0;
  }
  velorin::BufferSize(*page, width, height);
  page->width = std::max(1, width);
  page->height = std::max(1, height);
  if (!velorin::BuildGl(*page)) return -1;
  velorin::SessionStart start;
  start.settings = velorin::SettingsFromQuery(query ? query : "");
  start.rule = velorin::SizingRule::FullScreen;
  start.viewWidth = std::max(1, width);
  start.viewHeight = std::max(1, height);
  start.seed = velorin::SeedFromQuery(query ? query : "").value_or(velorin::ClockSeed());
  page->session.Start(start);
  return 1;
}

// Why the shaders did not build, as their compiler and linker said.
EMSCRIPTEN_KEEPALIVE const char* velorin_gl_log() { return page ? page->glLog.c_str() : ""; }

// The context was lost and is given back: its GL state made anew, the
// session as it was. 1 when the shaders build again.
EMSCRIPTEN_KEEPALIVE int velorin_restore_gl() {
  if (!page) return 0;
  emscripten_webgl_make_context_current(page->context);
  return velorin::BuildGl(*page) ? 1 : 0;
}

// A new canvas size in pixels (the drawing buffer's, when the browser gave
// a smaller one): the grid rebuilt for it, the viewport anew.
EMSCRIPTEN_KEEPALIVE void velorin_resize(int width, int height) {
  if (!page) return;
  velorin::BufferSize(*page, width, height);
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == page->width && height == page->height) return;
  page->width = width;
  page->height = height;
  page->session.Resize(width, height);
  glViewport(0, 0, width, height);
}

// One control moved: the value brought into the table's range (a flag to 1
// or 0) and handed to the session. Returns the value in use.
EMSCRIPTEN_KEEPALIVE int velorin_change_setting(int i, int value) {
  const SettingSpec* e = PageSetting(i);
  if (!page || !e) return 0;
  page->session.ChangeSetting(e->field, velorin::ClampToRange(*e, value));
  return velorin::GetSetting(page->session.Settings(), e->field);
}

// A setting the session has in use (Random drawn the pattern at the start).
EMSCRIPTEN_KEEPALIVE int velorin_setting(int i) {
  const SettingSpec* e = PageSetting(i);
  if (!page || !e) return 0;
  return velorin::GetSetting(page->session.Settings(), e->field);
}

// The settings in use as the address's query.
EMSCRIPTEN_KEEPALIVE const char* velorin_query() {
  if (!page) return "";
  return velorin::Keep(velorin::QueryFromSettings(page->session.Settings()));
}

EMSCRIPTEN_KEEPALIVE int velorin_grid_rows() { return page ? page->session.State().GridRows : 0; }
EMSCRIPTEN_KEEPALIVE int velorin_grid_cols() { return page ? page->session.State().GridCols : 0; }

// One frame: cleared, then the session's chunks drawn as they are made.
EMSCRIPTEN_KEEPALIVE void velorin_tick() {
  if (!page) return;
  velorin::Page& p = *page;
  const double began = emscripten_get_now();
  double handOver = 0;
  glClear(GL_COLOR_BUFFER_BIT);
  p.session.FrameInChunks([&handOver](const velorin::VertexChunk& chunk) {
    const double t = emscripten_get_now();
    velorin::DrawChunk(chunk);
    handOver += emscripten_get_now() - t;
  });
  p.frameMs += emscripten_get_now() - began - handOver;
  p.handOverMs += handOver;
}

// Milliseconds spent so far: which 0, the session's frames in WebAssembly
// (the per-point pass and the recording of the chunks; the pool has no
// threads, so this is all of it); which 1, the WebGL calls that hand the
// chunks over. For the benchmark.
EMSCRIPTEN_KEEPALIVE double velorin_frame_time_ms(int which) {
  if (!page) return 0;
  return which == 0 ? page->frameMs : page->handOverMs;
}

}  // extern "C"

// The pieces of the triangle stream: two lit, coloured triangles per grid
// cell, each a normal and three corners in single precision. VertexChunk
// records the stream (render/vertex_chunk.h).
#pragma once

#include <cstdint>

#include "surface/state.h"

namespace velorin {

struct Vec3f {
  float x, y, z;
};

// One grid point as OpenGL receives it: position and colour in single precision.
struct Corner {
  Vec3f pos;
  Vec3f colour;
};

using Normal = Vec3f;

// (b - a) x (c - a), not normalised. The differences are rounded to single
// precision; each component's two products and their difference are formed
// in extended precision and then rounded.
inline Normal FaceNormal(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  const float ux = static_cast<float>(static_cast<ext>(b.x) - a.x);
  const float uy = static_cast<float>(static_cast<ext>(b.y) - a.y);
  const float uz = static_cast<float>(static_cast<ext>(b.z) - a.z);
  const float vx = static_cast<float>(static_cast<ext>(c.x) - a.x);
  const float vy = static_cast<float>(static_cast<ext>(c.y) - a.y);
  const float vz = static_cast<float>(static_cast<ext>(c.z) - a.z);
  return {static_cast<float>(static_cast<ext>(uy) * vz - static_cast<ext>(uz) * vy),
          static_cast<float>(static_cast<ext>(uz) * vx - static_cast<ext>(ux) * vz),
          static_cast<float>(static_cast<ext>(ux) * vy - static_cast<ext>(uy) * vx)};
}

}  // namespace velorin

#pragma once
// GL side of the viewer, kept apart from the CPU-side data so that the data,
// the camera and the event handling never need a context. Only Viewer.cpp
// uses this header; a current OpenGL 3.2 core context is needed by all of it.
#include <epoxy/gl.h>

#include <string>

#include "ViewerCore.h"
#include "ViewerData.h"
#include "upload_plan.h"

namespace meshview {

struct GlResources {
  // Variants of the mesh program: [per-corner colours][textured].
  GLuint mesh_programs[2][2] = {{0, 0}, {0, 0}};
  GLuint point_program = 0;
  GLuint line_program = 0;
  GLuint mesh_vao = 0;
  GLuint point_vao = 0;
  GLuint line_vao = 0;
  GLuint position_vbo = 0;
  GLuint normal_vbo = 0;
  GLuint ambient_vbo = 0;
  GLuint diffuse_vbo = 0;
  GLuint specular_vbo = 0;
  GLuint uv_vbo = 0;
  GLuint point_vbo = 0;
  GLuint line_vbo = 0;
  GLuint texture = 0;
  // Counts of what the buffers hold; 0 means the draw is skipped.
  GLsizei mesh_vertex_count = 0;
  GLsizei point_count = 0;
  GLsizei line_vertex_count = 0;
  bool has_uv = false;      // uv_vbo holds a coordinate pair per corner
  bool has_texture = false; // texture holds a picture
  HeldBuffers held;
  // The scene as last drawn, kept where the window's framebuffer has one
  // sample a pixel (a software rasterizer, where a scene is dear), so that
  // a frame in which only the panel changed copies it back.
  bool keeps_scene = false;
  GLuint scene_fbo = 0, scene_colour = 0, scene_depth = 0;
  int scene_width = 0, scene_height = 0;
  bool scene_kept = false; // scene_fbo holds the last scene drawn
};

// Output: gl filled with compiled programs, vertex arrays and empty buffers.
// On failure returns false with a one-line reason in error, and gl holds
// nothing that destroy_gl_resources could not free.
bool create_gl_resources(GlResources& gl, std::string& error);

// Frees every GL object in gl and zeroes it.
void destroy_gl_resources(GlResources& gl);

// Fills the GL copies that buffers_to_fill names and clears data.dirty.
// Faces that name missing vertices leave the mesh undrawn. Large buffers
// go through a small staging slice, so an upload never holds a second full
// copy of the mesh on the CPU.
void upload_dirty_data(GlResources& gl, ViewerData& data, const ViewerCore& core);

// Binds the framebuffer the scene is drawn into: where gl.keeps_scene, its
// own of width x height pixels (made anew when the size changed), else the
// window's. Its content is the caller's to clear.
void begin_scene(GlResources& gl, int width, int height);

// Ends the scene begun: where it is kept, copies it to the window's
// framebuffer, which is bound again, and records it as kept.
void end_scene(GlResources& gl);

// Where gl.scene_kept, copies the scene kept to the window's framebuffer,
// which is bound; returns false, doing nothing, otherwise.
bool show_kept_scene(GlResources& gl);

// Draws mesh faces, wireframe, overlay lines and overlay points into the bound framebuffer,
// which the caller has cleared. pixel_ratio scales the point size for HiDPI.
void draw_scene(const GlResources& gl, const ViewerCore& core, float pixel_ratio);

} // namespace meshview

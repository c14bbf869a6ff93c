#include "gl_renderer.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "corner_buffers.h"

namespace meshview {

namespace {

// The mesh shaders come in variants: colours per corner or one for all,
// with or without a picture. A software rasterizer keeps every varying of
// every triangle until the frame is drawn, so each variant passes on only
// what it uses: colours given as one row are uniforms, and the eye-space
// position is found again from the fragment's depth rather than carried.
const char* mesh_vertex_shader = R"(
uniform mat4 u_model_view;
uniform mat4 u_proj;
uniform mat3 u_normal_matrix;
in vec3 a_position;
in vec3 a_normal;
out vec3 v_normal;
#if PER_CORNER_COLOURS
in vec3 a_ambient;
in vec3 a_diffuse;
in vec3 a_specular;
out vec3 v_ambient;
out vec3 v_diffuse;
out vec3 v_specular;
#endif
#if TEXTURED
in vec2 a_uv;
out vec2 v_uv;
#endif
void main()
{
  vec4 p = u_model_view * vec4(a_position, 1.0);
  v_normal = u_normal_matrix * a_normal;
#if PER_CORNER_COLOURS
  v_ambient = a_ambient;
  v_diffuse = a_diffuse;
  v_specular = a_specular;
#endif
#if TEXTURED
  v_uv = a_uv;
#endif
  gl_Position = u_proj * p;
}
)";

// Blinn-Phong with the light at the eye. Open surfaces are seen from both
// sides, so a back-facing fragment turns its normal round to face the viewer.
// Lit that way both sides would look alike and inverted normals would only
// darken the mesh; instead the side the normals point away from takes a
// cool tint, so that inverting them visibly swaps the two sides; the
// normals themselves need no flip for that, since the lit side always
// faces the viewer. A picture tints the material where it is shown: both
// the lit and the ambient colour, so that it reads on the shadowed side
// too, blended by its alpha so that clear parts show the plain material.
const char* mesh_fragment_shader = R"(
uniform int u_wire;
uniform int u_invert;
uniform vec4 u_line_color;
uniform int u_orthographic;
uniform float u_shininess;
uniform mat4 u_inverse_proj;
uniform vec4 u_viewport;
in vec3 v_normal;
#if PER_CORNER_COLOURS
in vec3 v_ambient;
in vec3 v_diffuse;
in vec3 v_specular;
#else
uniform vec3 u_ambient;
uniform vec3 u_diffuse;
uniform vec3 u_specular;
#define v_ambient u_ambient
#define v_diffuse u_diffuse
#define v_specular u_specular
#endif
#if TEXTURED
uniform sampler2D u_texture;
in vec2 v_uv;
#endif
out vec4 frag_color;
void main()
{
  if (u_wire == 1) {
    frag_color = u_line_color;
    return;
  }
  float len = length(v_normal);
  vec3 n;
  if (len > 1e-12) {
    n = v_normal / len;
    if (!gl_FrontFacing) n = -n;
  } else {
    // Degenerate faces carry zero normals; facing the light beats NaN.
    n = vec3(0.0, 0.0, 1.0);
  }
  vec3 own_ambient = v_ambient, own_diffuse = v_diffuse;
#if TEXTURED
  // Pictures come top row first, so v runs against the rows.
  vec4 t = texture(u_texture, vec2(v_uv.x, 1.0 - v_uv.y));
  own_ambient = mix(own_ambient, own_ambient * t.rgb, t.a);
  own_diffuse = mix(own_diffuse, own_diffuse * t.rgb, t.a);
#endif
  bool normal_side = gl_FrontFacing != (u_invert == 1);
  vec3 ambient = normal_side ? own_ambient : mix(own_ambient, vec3(0.05, 0.08, 0.15), 0.7);
  vec3 base = normal_side ? own_diffuse : mix(own_diffuse, vec3(0.45, 0.6, 0.85), 0.7);
  vec3 l = vec3(0.0, 0.0, 1.0);
  if (u_orthographic == 0) {
    vec4 ndc = vec4(2.0 * (gl_FragCoord.xy - u_viewport.xy) / u_viewport.zw - 1.0, 2.0 * gl_FragCoord.z - 1.0, 1.0);
    vec4 eye = u_inverse_proj * ndc;
    l = normalize(-eye.xyz / eye.w);
  }
  float diffuse = max(dot(n, l), 0.0);
  // With the light at the eye the half vector is the light direction itself.
  float specular = diffuse > 0.0 ? pow(diffuse, u_shininess) : 0.0;
  vec3 c = ambient + diffuse * base + specular * v_specular;
  frag_color = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

const char* point_vertex_shader = R"(
uniform mat4 u_mvp;
uniform float u_point_size;
in vec3 a_position;
in vec3 a_color;
out vec3 v_color;
void main()
{
  gl_Position = u_mvp * vec4(a_position, 1.0);
  gl_PointSize = u_point_size;
  v_color = a_color;
}
)";

// Round points with a dark rim, so a light colour still shows on a light
// background or surface.
const char* point_fragment_shader = R"(#version 150
in vec3 v_color;
out vec4 frag_color;
void main()
{
  vec2 d = 2.0 * gl_PointCoord - vec2(1.0);
  float r2 = dot(d, d);
  if (r2 > 1.0) discard;
  frag_color = vec4(r2 > 0.6 ? 0.35 * v_color : v_color, 1.0);
}
)";

// Overlay lines share the point vertex shader; they are flat colour.
const char* line_fragment_shader = R"(#version 150
in vec3 v_color;
out vec4 frag_color;
void main()
{
  frag_color = vec4(v_color, 1.0);
}
)";

const float shininess = 35.0f;

// Output: shader id, or 0 with the compiler's log in error.
GLuint compile_shader(GLenum type, const std::string& text, std::string& error)
{
  const GLuint shader = glCreateShader(type);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE)
    return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("shader compilation failed: ") + log.data();
  glDeleteShader(shader);
  return 0;
}

// Inputs: sources and the attribute names in location order.
// Output: linked program id, or 0 with the reason in error.
GLuint link_program(const std::string& vertex_source, const std::string& fragment_source,
                    const std::vector<const char*>& attributes, std::string& error)
{
  const GLuint vs = compile_shader(GL_VERTEX_SHADER, vertex_source, error);
  if (vs == 0)
    return 0;
  const GLuint fs = compile_shader(GL_FRAGMENT_SHADER, fragment_source, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // GLSL 150 has no layout locations for inputs, so they are fixed here.
  for (size_t i = 0; i < attributes.size(); ++i)
    glBindAttribLocation(program, static_cast<GLuint>(i), attributes[i]);
  glBindFragDataLocation(program, 0, "frag_color");
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE)
    return program;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("shader linking failed: ") + log.data();
  glDeleteProgram(program);
  return 0;
}

// Binds vbo to attribute `location` of the bound vertex array.
void attach_attribute(GLuint location, GLuint vbo, GLint components, GLsizei stride, size_t offset)
{
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offset));
}

// Replaces the store of vbo with the rows of M. Zero rows upload nothing.
void upload(GLuint vbo, const RowMatrixXf& M)
{
  if (M.size() == 0)
    return;
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(M.size() * sizeof(float)), M.data(), GL_DYNAMIC_DRAW);
}

// Output: the bound GL_ARRAY_BUFFER sized for `bytes`. Storage of that size
// already is written over in place, so that the driver never holds the old
// and the new copy at once.
void size_bound_buffer(GLsizeiptr bytes)
{
  GLint64 held = -1;
  glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &held);
  if (held != bytes)
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
}

// Corners staged at a time: large enough to keep the calls few, small
// enough (768 KB at 3 floats) to cost nothing beside the mesh.
const Eigen::Index slice_corners = Eigen::Index(1) << 16;

// Fills vbo with `corners` rows of k floats that fill(first, count, out)
// writes a slice at a time.
template <class Fill> void upload_corners(GLuint vbo, Eigen::Index corners, int k, Fill fill)
{
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const GLsizeiptr row_bytes = static_cast<GLsizeiptr>(k * sizeof(float));
  size_bound_buffer(static_cast<GLsizeiptr>(corners) * row_bytes);
  std::vector<float> slice(static_cast<size_t>(std::min(corners, slice_corners) * k));
  for (Eigen::Index first = 0; first < corners; first += slice_corners) {
    const Eigen::Index count = std::min(slice_corners, corners - first);
    fill(first, count, slice.data());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first) * row_bytes,
                    static_cast<GLsizeiptr>(count) * row_bytes, slice.data());
  }
}

// Fills vbo with `count` floats from `values`, which already are laid out as drawn.
void upload_floats(GLuint vbo, const float* values, Eigen::Index count)
{
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(count * sizeof(float));
  size_bound_buffer(bytes);
  if (bytes > 0)
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, values);
}

// Attribute locations of the mesh program, in the order link_program binds them.
enum MeshAttribute : GLuint {
  a_position = 0,
  a_normal = 1,
  a_ambient = 2,
  a_diffuse = 3,
  a_specular = 4,
  a_uv = 5
};

// Switches attribute `location` of the bound vertex array between its
// buffer (per corner) and the constant value set at draw time.
void use_buffer(GLuint location, bool per_corner)
{
  if (per_corner)
    glEnableVertexAttribArray(location);
  else
    glDisableVertexAttribArray(location);
}

void upload_normals(GlResources& gl, ViewerData& data, const ViewerCore& core, Eigen::Index corners)
{
  // The side the normals point away from is tinted by the shader alone, so
  // inverting them never changes what the buffer holds.
  derive_shown_normals(data, core.face_based);
  switch (normal_source(data, core.face_based)) {
  case NormalSource::corner:
    upload_corners(gl.normal_vbo, corners, 3, [&](Eigen::Index first, Eigen::Index count, float* out) {
      gather_rows(data.F_normals_corner, first, count, out);
    });
    break;
  case NormalSource::face:
    upload_corners(gl.normal_vbo, corners, 3, [&](Eigen::Index first, Eigen::Index count, float* out) {
      gather_per_face(data.F_normals, first, count, out);
    });
    break;
  case NormalSource::vertex:
    upload_corners(gl.normal_vbo, corners, 3, [&](Eigen::Index first, Eigen::Index count, float* out) {
      gather_per_vertex(data.V_normals, data.F, first, count, out);
    });
    break;
  case NormalSource::none:
    upload_corners(gl.normal_vbo, corners, 3,
                   [](Eigen::Index, Eigen::Index count, float* out) { std::fill_n(out, 3 * count, 0.0f); });
    break;
  }
}

void upload_material(GlResources& gl, const ViewerData& data, Material m, Eigen::Index corners)
{
  const GLuint vbos[3] = {gl.ambient_vbo, gl.diffuse_vbo, gl.specular_vbo};
  const Eigen::MatrixXd& C = material_colours(data, m);
  gl.held.uniform[m] = uniform_colour(C, data.V.rows(), m, gl.held.colour[m]);
  if (gl.held.uniform[m]) {
    // One colour for all needs no buffer: release what per-vertex colours held.
    glBindBuffer(GL_ARRAY_BUFFER, vbos[m]);
    size_bound_buffer(0);
  } else {
    upload_corners(vbos[m], corners, 3, [&](Eigen::Index first, Eigen::Index count, float* out) {
      gather_per_vertex(C, data.F, first, count, out);
    });
  }
  use_buffer(a_ambient + m, !gl.held.uniform[m]);
}

void upload_uv(GlResources& gl, const ViewerData& data, Eigen::Index corners)
{
  const Eigen::Index rows = data.uv.rows();
  gl.has_uv = rows > 0 && (rows == data.V.rows() || rows == corners);
  if (!gl.has_uv)
    upload_floats(gl.uv_vbo, nullptr, 0);
  else if (rows == data.V.rows())
    upload_corners(gl.uv_vbo, corners, 2, [&](Eigen::Index first, Eigen::Index count, float* out) {
      gather_per_vertex(data.uv, data.F, first, count, out);
    });
  else
    upload_floats(gl.uv_vbo, data.uv.data(), 2 * corners);
  use_buffer(a_uv, gl.has_uv);
}

void upload_texture(GlResources& gl, const TextureImage& image)
{
  gl.has_texture = is_whole_image(image);
  glBindTexture(GL_TEXTURE_2D, gl.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (!gl.has_texture) {
    // A 0 x 0 level releases the old picture's storage.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  } else {
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    TextureImage small;
    const bool too_large = std::max(image.width, image.height) > max_size;
    if (too_large)
      box_downsample(image, std::max<GLint>(1, max_size), small);
    const TextureImage& shown = too_large ? small : image;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, shown.width, shown.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 shown.rgba.data());
    // Mipmaps keep a picture on a far or slanted strip from shimmering.
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Corners drawn a slice at a time. A software rasterizer (Mesa's llvmpipe)
// keeps every triangle it was given, with its plane equations and varyings,
// some 250 bytes each, until its threads have rasterized it, and queues
// what it is given faster than they draw: the whole mesh's worth, 430
// bytes a face in all at two million faces. Waiting for the slice given
// four slices before keeps some 33 MB in flight, 200 bytes a face in all,
// for a frame some 15% slower there. A GPU waits only for work it had
// queued anyway.
const GLsizei draw_slice_corners = 3 << 15;
const size_t slices_in_flight = 4;

void draw_triangles_sliced(GLsizei corners)
{
  std::vector<GLsync> fences;
  for (GLsizei first = 0; first < corners; first += draw_slice_corners) {
    glDrawArrays(GL_TRIANGLES, first, std::min(draw_slice_corners, corners - first));
    if (corners <= draw_slice_corners)
      break;
    if (fences.size() == slices_in_flight) {
      glClientWaitSync(fences.front(), GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(10) * 1000 * 1000 * 1000);
      glDeleteSync(fences.front());
      fences.erase(fences.begin());
    }
    fences.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
  }
  for (GLsync fence : fences)
    glDeleteSync(fence);
}

void set_uniform(GLuint program, const char* name, const Eigen::Matrix4f& M)
{
  glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, M.data());
}

} // namespace

bool create_gl_resources(GlResources& gl, std::string& error)
{
  for (int per_corner = 0; per_corner < 2; ++per_corner)
    for (int textured = 0; textured < 2; ++textured) {
      const std::string defines = "#version 150\n#define PER_CORNER_COLOURS " + std::to_string(per_corner) +
                                  "\n#define TEXTURED " + std::to_string(textured) + "\n";
      GLuint& program = gl.mesh_programs[per_corner][textured];
      program =
          link_program(defines + mesh_vertex_shader, defines + mesh_fragment_shader,
                       {"a_position", "a_normal", "a_ambient", "a_diffuse", "a_specular", "a_uv"}, error);
      if (program == 0)
        return false;
    }
  gl.point_program = link_program(std::string("#version 150\n") + point_vertex_shader, point_fragment_shader,
                                  {"a_position", "a_color"}, error);
  if (gl.point_program == 0)
    return false;
  gl.line_program = link_program(std::string("#version 150\n") + point_vertex_shader, line_fragment_shader,
                                 {"a_position", "a_color"}, error);
  if (gl.line_program == 0)
    return false;

  GLuint buffers[8];
  glGenBuffers(8, buffers);
  gl.position_vbo = buffers[0];
  gl.normal_vbo = buffers[1];
  gl.ambient_vbo = buffers[2];
  gl.diffuse_vbo = buffers[3];
  gl.specular_vbo = buffers[4];
  gl.uv_vbo = buffers[5];
  gl.point_vbo = buffers[6];
  gl.line_vbo = buffers[7];

  // One sample a pixel in the window's framebuffer: its scenes are kept.
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  gl.keeps_scene = samples <= 1;

  glGenVertexArrays(1, &gl.mesh_vao);
  glBindVertexArray(gl.mesh_vao);
  const GLuint mesh_vbos[] = {gl.position_vbo, gl.normal_vbo, gl.ambient_vbo, gl.diffuse_vbo,
                              gl.specular_vbo};
  for (GLuint i = 0; i < 5; ++i)
    attach_attribute(i, mesh_vbos[i], 3, 0, 0);
  attach_attribute(a_uv, gl.uv_vbo, 2, 0, 0);

  glGenVertexArrays(1, &gl.point_vao);
  glBindVertexArray(gl.point_vao);
  attach_attribute(0, gl.point_vbo, 3, 6 * sizeof(float), 0);
  attach_attribute(1, gl.point_vbo, 3, 6 * sizeof(float), 3 * sizeof(float));

  glGenVertexArrays(1, &gl.line_vao);
  glBindVertexArray(gl.line_vao);
  attach_attribute(0, gl.line_vbo, 3, 6 * sizeof(float), 0);
  attach_attribute(1, gl.line_vbo, 3, 6 * sizeof(float), 3 * sizeof(float));

  glGenTextures(1, &gl.texture);
  glBindTexture(GL_TEXTURE_2D, gl.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Coordinates past 1 repeat the picture, for tiling.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);

  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void begin_scene(GlResources& gl, int width, int height)
{
  gl.scene_kept = false;
  if (!gl.keeps_scene) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  if (!gl.scene_fbo || gl.scene_width != width || gl.scene_height != height) {
    if (!gl.scene_fbo) {
      glGenFramebuffers(1, &gl.scene_fbo);
      glGenRenderbuffers(1, &gl.scene_colour);
      glGenRenderbuffers(1, &gl.scene_depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, gl.scene_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, gl.scene_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.scene_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl.scene_colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.scene_depth);
    gl.scene_width = width;
    gl.scene_height = height;
    // A driver that cannot draw into it draws every scene the long way.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      gl.keeps_scene = false;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, gl.scene_fbo);
}

void end_scene(GlResources& gl)
{
  if (!gl.keeps_scene)
    return;
  gl.scene_kept = true;
  show_kept_scene(gl);
}

bool show_kept_scene(GlResources& gl)
{
  if (!gl.keeps_scene || !gl.scene_kept)
    return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.scene_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, gl.scene_width, gl.scene_height, 0, 0, gl.scene_width, gl.scene_height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

void destroy_gl_resources(GlResources& gl)
{
  if (gl.scene_fbo) {
    glDeleteFramebuffers(1, &gl.scene_fbo);
    const GLuint renderbuffers[] = {gl.scene_colour, gl.scene_depth};
    glDeleteRenderbuffers(2, renderbuffers);
  }
  const GLuint buffers[] = {gl.position_vbo, gl.normal_vbo, gl.ambient_vbo, gl.diffuse_vbo,
                            gl.specular_vbo, gl.uv_vbo,     gl.point_vbo,   gl.line_vbo};
  glDeleteBuffers(8, buffers);
  const GLuint arrays[] = {gl.mesh_vao, gl.point_vao, gl.line_vao};
  glDeleteVertexArrays(3, arrays);
  glDeleteTextures(1, &gl.texture);
  // Deleting program 0 is a no-op, so partly created resources are fine.
  for (auto& row : gl.mesh_programs)
    for (GLuint program : row)
      glDeleteProgram(program);
  glDeleteProgram(gl.point_program);
  glDeleteProgram(gl.line_program);
  gl = GlResources();
}

void upload_dirty_data(GlResources& gl, ViewerData& data, const ViewerCore& core)
{
  using D = ViewerData;
  const unsigned int fill = buffers_to_fill(data, gl.held);
  data.dirty = D::DIRTY_NONE;
  if (fill == D::DIRTY_NONE)
    return;

  const unsigned int corner_bits = D::DIRTY_POSITION | D::DIRTY_FACE | D::DIRTY_NORMAL | D::DIRTY_AMBIENT |
                                   D::DIRTY_DIFFUSE | D::DIRTY_SPECULAR | D::DIRTY_UV;
  if (fill & corner_bits) {
    const Eigen::Index corners = 3 * data.F.rows();
    // Recorded even when the mesh cannot be drawn, so that a broken mesh is
    // reported once, not before every frame.
    gl.held.corners = corners;
    const bool drawable = data.V.cols() == 3 && faces_index_vertices(data.F, data.V.rows());
    if (!drawable) {
      if (data.F.rows() > 0)
        std::cerr << "ERROR (draw): The faces refer to vertices that do not exist." << std::endl;
      gl.mesh_vertex_count = 0;
      gl.held.uniform = {false, false, false};
    } else {
      glBindVertexArray(gl.mesh_vao);
      if (fill & D::DIRTY_POSITION)
        upload_corners(gl.position_vbo, corners, 3, [&](Eigen::Index first, Eigen::Index count, float* out) {
          gather_per_vertex(data.V, data.F, first, count, out);
        });
      if (fill & D::DIRTY_NORMAL)
        upload_normals(gl, data, core, corners);
      const unsigned int material_bits[3] = {D::DIRTY_AMBIENT, D::DIRTY_DIFFUSE, D::DIRTY_SPECULAR};
      for (Material m : {ambient, diffuse, specular})
        if (fill & material_bits[m])
          upload_material(gl, data, m, corners);
      if (fill & D::DIRTY_UV)
        upload_uv(gl, data, corners);
      glBindVertexArray(0);
      gl.mesh_vertex_count = static_cast<GLsizei>(corners);
    }
  }
  if (fill & D::DIRTY_TEXTURE)
    upload_texture(gl, data.texture);

  if (fill & D::DIRTY_OVERLAY_POINTS) {
    if (data.points.cols() == 6) {
      const RowMatrixXf P = data.points.cast<float>();
      upload(gl.point_vbo, P);
      gl.point_count = static_cast<GLsizei>(data.points.rows());
    } else {
      gl.point_count = 0;
    }
  }
  if (fill & D::DIRTY_OVERLAY_LINES) {
    if (data.lines.cols() == 9 && data.lines.rows() > 0) {
      // Each segment becomes two vertices of position and colour.
      RowMatrixXf L(2 * data.lines.rows(), 6);
      for (Eigen::Index i = 0; i < data.lines.rows(); ++i) {
        L.row(2 * i) << data.lines.row(i).head<3>().cast<float>(), data.lines.row(i).tail<3>().cast<float>();
        L.row(2 * i + 1) << data.lines.row(i).segment<3>(3).cast<float>(),
            data.lines.row(i).tail<3>().cast<float>();
      }
      upload(gl.line_vbo, L);
      gl.line_vertex_count = static_cast<GLsizei>(L.rows());
    } else {
      gl.line_vertex_count = 0;
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void draw_scene(const GlResources& gl, const ViewerCore& core, float pixel_ratio)
{
  Eigen::Matrix4f model, view, proj;
  core.compute_matrices(model, view, proj);
  const Eigen::Matrix4f model_view = view * model;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);

  if (gl.mesh_vertex_count > 0 && (core.show_faces || core.show_lines)) {
    const bool textured = core.show_texture && gl.has_texture && gl.has_uv;
    const bool per_corner =
        !(gl.held.uniform[ambient] && gl.held.uniform[diffuse] && gl.held.uniform[specular]);
    const GLuint program = gl.mesh_programs[per_corner][textured];
    glUseProgram(program);
    set_uniform(program, "u_model_view", model_view);
    set_uniform(program, "u_proj", proj);
    set_uniform(program, "u_inverse_proj", proj.inverse());
    glUniform4fv(glGetUniformLocation(program, "u_viewport"), 1, core.viewport.data());
    const Eigen::Matrix3f normal_matrix = model_view.topLeftCorner<3, 3>().inverse().transpose();
    glUniformMatrix3fv(glGetUniformLocation(program, "u_normal_matrix"), 1, GL_FALSE, normal_matrix.data());
    glUniform4fv(glGetUniformLocation(program, "u_line_color"), 1, core.line_color.data());
    glUniform1i(glGetUniformLocation(program, "u_orthographic"), core.orthographic ? 1 : 0);
    glUniform1i(glGetUniformLocation(program, "u_invert"), core.invert_normals ? 1 : 0);
    glUniform1f(glGetUniformLocation(program, "u_shininess"), shininess);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textured ? gl.texture : 0);
    const char* colour_names[3] = {"u_ambient", "u_diffuse", "u_specular"};
    for (Material m : {ambient, diffuse, specular}) {
      glUniform3fv(glGetUniformLocation(program, colour_names[m]), 1, gl.held.colour[m].data());
      // Colours given as one row beside others per corner are constant
      // attributes, context state that the panel's drawing may have changed.
      if (gl.held.uniform[m])
        glVertexAttrib3fv(a_ambient + m, gl.held.colour[m].data());
    }
    glBindVertexArray(gl.mesh_vao);
    const GLint wire = glGetUniformLocation(program, "u_wire");
    if (core.show_faces) {
      // Pushing the faces back lets the wireframe and the points on the
      // surface win the depth test.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.0f, 1.0f);
      glUniform1i(wire, 0);
      draw_triangles_sliced(gl.mesh_vertex_count);
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (core.show_lines) {
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      // Wider lines are an error in a forward-compatible context.
      glLineWidth(std::min(1.0f, std::max(core.line_width, 0.01f)));
      glUniform1i(wire, 1);
      draw_triangles_sliced(gl.mesh_vertex_count);
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
  }

  if (gl.line_vertex_count > 0) {
    if (!core.depth_test)
      glDisable(GL_DEPTH_TEST);
    glUseProgram(gl.line_program);
    set_uniform(gl.line_program, "u_mvp", proj * model_view);
    glUniform1f(glGetUniformLocation(gl.line_program, "u_point_size"), 1.0f);
    glBindVertexArray(gl.line_vao);
    glDrawArrays(GL_LINES, 0, gl.line_vertex_count);
    glEnable(GL_DEPTH_TEST);
  }

  if (gl.point_count > 0) {
    if (!core.depth_test)
      glDisable(GL_DEPTH_TEST);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glUseProgram(gl.point_program);
    set_uniform(gl.point_program, "u_mvp", proj * model_view);
    glUniform1f(glGetUniformLocation(gl.point_program, "u_point_size"), core.point_size * pixel_ratio);
    glBindVertexArray(gl.point_vao);
    glDrawArrays(GL_POINTS, 0, gl.point_count);
    glEnable(GL_DEPTH_TEST);
  }
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

} // namespace meshview

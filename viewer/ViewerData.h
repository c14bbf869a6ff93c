#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "texture_image.h"

namespace meshview {

// Texture coordinates are only ever drawn, so they are kept as GL takes
// them: floats, a row per vertex or corner, half the size of doubles.
using RowMatrixX2f = Eigen::Matrix<float, Eigen::Dynamic, 2, Eigen::RowMajor>;

// Mesh data held on the CPU. The viewer copies it into GL buffers at draw
// time, only the parts that `dirty` names, so changing data costs nothing
// until the next frame and needs no GL context.
struct ViewerData {
  enum DirtyFlags : unsigned int {
    DIRTY_NONE = 0,
    DIRTY_POSITION = 1u << 0,
    DIRTY_FACE = 1u << 1,
    DIRTY_NORMAL = 1u << 2,
    DIRTY_AMBIENT = 1u << 3,
    DIRTY_DIFFUSE = 1u << 4,
    DIRTY_SPECULAR = 1u << 5,
    DIRTY_OVERLAY_POINTS = 1u << 6,
    DIRTY_OVERLAY_LINES = 1u << 7,
    DIRTY_UV = 1u << 8,
    // Everything clear() empties. The texture image, which clear() keeps,
    // has its own bit outside it, so that a rebuilt mesh does not send the
    // same picture to GL again.
    DIRTY_ALL = 0x1FFu,
    DIRTY_TEXTURE = 1u << 9
  };

  Eigen::MatrixXd V; // vertices (#V x 3)
  Eigen::MatrixXi F; // faces (#F x 3)
  // Per-face (#F x 3) and per-vertex (#V x 3) normals: given by set_normals,
  // or derived from V and F by compute_missing_normals, which the draw calls
  // when it shades with them (no per-corner normals given). Empty (0 x 3)
  // after set_mesh until then, so a mesh handed over with its own normals
  // never pays for them.
  Eigen::MatrixXd F_normals;
  Eigen::MatrixXd V_normals;
  Eigen::MatrixXd
      F_normals_corner; // per-corner normals (3*#F x 3), row 3i+j = corner j of face i; empty when not given
  // Colours, RGB in [0,1]: #V x 3 for one per vertex, or 1 x 3 for one
  // colour on every vertex, which is what set_mesh starts with. The draw
  // spreads them over the corners either way.
  Eigen::MatrixXd V_material_ambient;
  Eigen::MatrixXd V_material_diffuse;
  Eigen::MatrixXd V_material_specular;
  Eigen::MatrixXd points; // overlay points: #P x 6, columns x y z r g b
  Eigen::MatrixXd lines;  // overlay segments: #L x 9, columns x1 y1 z1 x2 y2 z2 r g b
  // Texture coordinates (u to the right, v up, (0,0) the picture's lower
  // left corner, (1,1) its upper right): #V x 2 per vertex or 3*#F x 2 per
  // corner, as set_uv took them; empty when not given.
  RowMatrixX2f uv;
  // The picture on the mesh, drawn where ViewerCore::show_texture is on and
  // uv fits the mesh; empty when not given.
  TextureImage texture;
  unsigned int dirty = DIRTY_ALL | DIRTY_TEXTURE;

  // Empties vertices, faces, normals, colours, texture coordinates, overlay
  // points and lines; dirty = DIRTY_ALL. The texture image stays: it
  // belongs to no mesh size, and a rebuilt mesh mostly shows the same
  // picture. The storage of the vertices, faces, per-corner normals, texture
  // coordinates and points is kept, out of sight, for a following set_mesh,
  // set_normals, set_uv and set_points of the same sizes, which then copy
  // without allocating; data of another size releases it first.
  void clear();

  // V: #V x 3 (or x 2, padded with z = 0); F: #F x 3 indices into V.
  // Into empty data any valid mesh is taken, with the default colours (one
  // row each) and no normals yet (see F_normals). Into non-empty data only a
  // mesh of the same vertex and face counts is taken (positions and faces
  // replaced, colours and texture coordinates kept, all normals dropped
  // because they no longer match); a different size is refused with an error line on std::cerr and
  // the old mesh stays. Malformed input (wrong column counts, indices outside
  // V) is refused the same way.
  void set_mesh(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F);

  // N: #F x 3 (per face), else #V x 3 (per vertex), else 3*#F x 3 (per
  // corner); per face wins when #F == #V, and per vertex wins when
  // #V == 3*#F. Per-face or per-vertex normals replace any per-corner ones
  // given before. Other sizes are refused with an error line on std::cerr.
  void set_normals(const Eigen::MatrixXd& N);

  // Fills F_normals with unit face normals and V_normals with area-weighted
  // unit vertex normals of V and F, each only where it does not have the
  // mesh's size: normals given for this mesh stay.
  void compute_missing_normals();

  // P: #P x 3 (or x 2, padded with z = 0); C: #P x 3 or 1 x 3 (one colour for
  // all). Replaces the overlay points; mismatched sizes are refused with an
  // error line on std::cerr.
  void set_points(const Eigen::MatrixXd& P, const Eigen::MatrixXd& C);

  // P1, P2: #L x 3 (or x 2, padded with z = 0), the ends of each segment;
  // C: #L x 3 or 1 x 3. Replaces the overlay lines, which are drawn over the
  // mesh and count for fitting the view; mismatched sizes are refused with
  // an error line on std::cerr.
  void set_lines(const Eigen::MatrixXd& P1, const Eigen::MatrixXd& P2, const Eigen::MatrixXd& C);

  // C: #V x 3 or 1 x 3, kept as given. Sets the diffuse colour and a darker
  // ambient colour from it; specular stays. Mismatched sizes are refused with
  // an error line.
  void set_colors(const Eigen::MatrixXd& C);

  // UV: #V x 2 (per vertex), else 3*#F x 2 (per corner); per vertex wins
  // when #V == 3*#F; 0 rows drops them. Stored as floats, as drawn. Other
  // sizes are refused with an error line on std::cerr and the old ones stay.
  void set_uv(const Eigen::MatrixXd& UV);

  // Sets the picture: width x height texels, rgba as TextureImage holds it
  // (taken by value, so a caller that moves it in makes no copy); 0 x 0 with
  // no bytes drops it. A size that does not match the bytes, or a negative
  // one, is refused with an error line on std::cerr and the old picture
  // stays. A picture larger than GL can hold is shrunk when it is uploaded
  // (box_downsample); the data keeps it as given.
  void set_texture(int width, int height, std::vector<std::uint8_t> rgba);

  // Output: the bytes of storage the data holds, what clear() kept for
  // reuse included; the matrices' own bookkeeping left out.
  std::size_t bytes_held() const;

private:
  // What clear() kept for reuse; empty otherwise.
  Eigen::MatrixXd spare_V_, spare_F_normals_corner_, spare_points_;
  RowMatrixX2f spare_uv_;
  Eigen::MatrixXi spare_F_;
};

} // namespace meshview

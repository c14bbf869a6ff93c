#pragma once
#include <Eigen/Core>

namespace meshview {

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
    DIRTY_ALL = 0x7Fu
  };

  Eigen::MatrixXd V;         // vertices (#V x 3)
  Eigen::MatrixXi F;         // faces (#F x 3)
  Eigen::MatrixXd F_normals; // per-face normals (#F x 3)
  Eigen::MatrixXd V_normals; // per-vertex normals (#V x 3)
  Eigen::MatrixXd
      F_normals_corner; // per-corner normals (3*#F x 3), row 3i+j = corner j of face i; empty when not given
  Eigen::MatrixXd V_material_ambient; // per-vertex colours (#V x 3 each), RGB in [0,1]
  Eigen::MatrixXd V_material_diffuse;
  Eigen::MatrixXd V_material_specular;
  Eigen::MatrixXd points; // overlay points: #P x 6, columns x y z r g b
  unsigned int dirty = DIRTY_ALL;

  // Empties vertices, faces, normals, colours and overlay points; dirty = DIRTY_ALL.
  void clear();

  // V: #V x 3 (or x 2, padded with z = 0); F: #F x 3 indices into V.
  // Into empty data any valid mesh is taken, with computed face and vertex
  // normals and default colours. Into non-empty data only a mesh of the same
  // vertex and face counts is taken (positions and faces replaced, normals
  // recomputed, colours kept, given per-corner normals dropped because they
  // no longer match); a different size is refused with an error line on
  // std::cerr and the old mesh stays. Malformed input (wrong column counts,
  // indices outside V) is refused the same way.
  void set_mesh(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F);

  // N: #F x 3 (per face), else #V x 3 (per vertex), else 3*#F x 3 (per
  // corner); per face wins when #F == #V, and per vertex wins when
  // #V == 3*#F. Per-face or per-vertex normals replace any per-corner ones
  // given before. Other sizes are refused with an error line on std::cerr.
  void set_normals(const Eigen::MatrixXd& N);

  // P: #P x 3 (or x 2, padded with z = 0); C: #P x 3 or 1 x 3 (one colour for
  // all). Replaces the overlay points; mismatched sizes are refused with an
  // error line on std::cerr.
  void set_points(const Eigen::MatrixXd& P, const Eigen::MatrixXd& C);

  // C: #V x 3 or 1 x 3. Sets the diffuse colour and a darker ambient colour
  // from it; specular stays. Mismatched sizes are refused with an error line.
  void set_colors(const Eigen::MatrixXd& C);
};

} // namespace meshview

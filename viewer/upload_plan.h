#pragma once
// Which GL copies of the mesh must be filled again before a frame, decided
// on the CPU from the data's dirty bits and a record of what GL holds, so
// that the choice needs no context and the viewer can tell, before drawing,
// whether the picture changed at all.
#include <array>
#include <cstddef>

#include <Eigen/Core>

#include "ViewerData.h"

namespace meshview {

// Material colours in the order of the dirty bits AMBIENT, DIFFUSE, SPECULAR.
enum Material { ambient = 0, diffuse = 1, specular = 2 };

// What the GL side holds of the mesh.
struct HeldBuffers {
  // Corners the per-corner buffers were filled for; -1 before the first fill.
  Eigen::Index corners = -1;
  // Per material: whether one colour stands for every corner, drawn as a
  // constant vertex attribute without any buffer, and that colour.
  std::array<bool, 3> uniform = {false, false, false};
  std::array<Eigen::RowVector3f, 3> colour = {Eigen::RowVector3f::Zero(), Eigen::RowVector3f::Zero(),
                                              Eigen::RowVector3f::Zero()};
};

// Input: data, material. Output: the matrix of data holding that colour.
const Eigen::MatrixXd& material_colours(const ViewerData& data, Material material);

// Inputs: C (a material's colours), vertex_count, material. Output: true
// with colour set when C gives every corner the same colour: one row, or
// neither one row nor one per vertex, which draws the material's fallback
// colour; false when C gives one colour per vertex.
bool uniform_colour(const Eigen::MatrixXd& C, Eigen::Index vertex_count, Material material,
                    Eigen::RowVector3f& colour);

// Inputs: data, held. Output: the bits of data.dirty whose GL copies must be
// filled: a material given as one colour equal to the one held is left out,
// and when the number of corners changed, or the faces did, every
// per-corner copy is added. Beyond that renewal nothing is filled that
// data.dirty does not name.
unsigned int buffers_to_fill(const ViewerData& data, const HeldBuffers& held);

// Input: data. Output: the bytes the mesh's GL buffers hold once it is
// uploaded: floats per corner for the positions and normals, for each
// material given per vertex, and for texture coordinates that fit; the
// picture not included (its size depends on the driver's limit).
std::size_t gl_buffer_bytes(const ViewerData& data);

} // namespace meshview

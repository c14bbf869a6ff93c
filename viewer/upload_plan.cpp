/*
 * Turns the sizes and values of the mesh matrices into a set of dirty bits and a byte count. Both
 * rest on uniform_colour, so they agree on which materials need a buffer. Neither data nor held is
 * changed here: unless held is brought up to date after a fill, the next call compares against
 * stale values.
 */
#include "upload_plan.h"

namespace meshview {

namespace {

// Indexed by Material, so the order must match the enum, as in fallbacks.
const unsigned int material_bits[3] = {ViewerData::DIRTY_AMBIENT, ViewerData::DIRTY_DIFFUSE,
                                       ViewerData::DIRTY_SPECULAR};

// Drawn when a colour matrix was edited by hand to a size that fits nothing.
const Eigen::RowVector3f fallbacks[3] = {{0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, {0.3f, 0.3f, 0.3f}};

} // namespace

const Eigen::MatrixXd& material_colours(const ViewerData& data, Material material)
{
  switch (material) {
  case ambient:
    return data.V_material_ambient;
  case diffuse:
    return data.V_material_diffuse;
  case specular:
    break;
  }
  return data.V_material_specular;
}

bool uniform_colour(const Eigen::MatrixXd& C, Eigen::Index vertex_count, Material material,
                    Eigen::RowVector3f& colour)
{
  // Tested first, so a single row on a one-vertex mesh counts as uniform.
  if (C.cols() == 3 && C.rows() == 1) {
    colour = C.row(0).cast<float>();
    return true;
  }
  if (C.cols() == 3 && C.rows() == vertex_count)
    return false;
  colour = fallbacks[material];
  return true;
}

unsigned int buffers_to_fill(const ViewerData& data, const HeldBuffers& held)
{
  using D = ViewerData;
  unsigned int bits = data.dirty;
  // Every per-corner buffer must hold the same corners, and the faces say
  // which vertex each corner takes its values from.
  if ((bits & D::DIRTY_FACE) || 3 * data.F.rows() != held.corners)
    bits |= D::DIRTY_POSITION | D::DIRTY_FACE | D::DIRTY_NORMAL | D::DIRTY_UV | D::DIRTY_AMBIENT |
            D::DIRTY_DIFFUSE | D::DIRTY_SPECULAR;
  // Follows the renewal above because a constant colour has no corners to renew. A material held
  // per vertex keeps its bit, even if its new colour is uniform.
  for (Material m : {ambient, diffuse, specular}) {
    Eigen::RowVector3f colour;
    if ((bits & material_bits[m]) && held.uniform[m] &&
        uniform_colour(material_colours(data, m), data.V.rows(), m, colour) && colour == held.colour[m])
      bits &= ~material_bits[m];
  }
  return bits;
}

std::size_t gl_buffer_bytes(const ViewerData& data)
{
  const Eigen::Index corners = 3 * data.F.rows();
  Eigen::Index floats_per_corner = 3 + 3; // position, normal
  for (Material m : {ambient, diffuse, specular}) {
    Eigen::RowVector3f colour;
    if (!uniform_colour(material_colours(data, m), data.V.rows(), m, colour))
      floats_per_corner += 3;
  }
  if (data.uv.rows() > 0 && (data.uv.rows() == data.V.rows() || data.uv.rows() == corners))
    floats_per_corner += 2;
  // Two faces with only diffuse per vertex and no uv give 6 corners * 9 floats * 4 bytes = 216.
  return sizeof(float) * static_cast<std::size_t>(corners * floats_per_corner);
}

} // namespace meshview

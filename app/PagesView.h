// The template's pages in the flat view: the picture of one page of the
// file, on a quad of the page's size, before it is saved.
#ifndef PELVANOR_PAGES_VIEW_H
#define PELVANOR_PAGES_VIEW_H

#include <Eigen/Core>

#include "Viewer.h"
#include "texture_image.h"

// Input: a page `size` (mm, width and height). Outputs: the page as two
// triangles, `V` (4 x 3, cm, its top left corner at the origin, y up, z =
// 0), `F` (2 x 3), and their texture coordinates `UV` (4 x 2): the
// picture's top left corner at the page's.
void PageQuad(const Eigen::Vector2d& size, Eigen::MatrixXd& V, Eigen::MatrixXi& F, Eigen::MatrixXd& UV);

// Shows `picture` of a page of `size` mm in `viewer` in place of the strip,
// lit so that it shows its own colours unchanged: white ambient light, no
// diffuse nor specular light; the paper's edge as grey lines. The texture
// is switched on; showing the strip again switches it off (HidePagePicture).
void ShowPagePicture(const meshview::TextureImage& picture, const Eigen::Vector2d& size,
                     meshview::Viewer& viewer);

// Drops the page's picture from `viewer` and switches the texture off.
void HidePagePicture(meshview::Viewer& viewer);

#endif

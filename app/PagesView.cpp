#include "PagesView.h"

void PageQuad(const Eigen::Vector2d& size, Eigen::MatrixXd& V, Eigen::MatrixXi& F, Eigen::MatrixXd& UV)
{
  const double w = size.x() / 10, h = size.y() / 10;
  V.resize(4, 3);
  V << 0, 0, 0, w, 0, 0, w, -h, 0, 0, -h, 0;
  F.resize(2, 3);
  F << 0, 3, 2, 0, 2, 1;
  UV.resize(4, 2);
  UV << 0, 1, 1, 1, 1, 0, 0, 0;
}

void ShowPagePicture(const meshview::TextureImage& picture, const Eigen::Vector2d& size,
                     meshview::Viewer& viewer)
{
  meshview::ViewerData& data = viewer.data;
  Eigen::MatrixXd V, UV;
  Eigen::MatrixXi F;
  PageQuad(size, V, F, UV);
  data.clear();
  data.set_mesh(V, F);
  data.set_normals(Eigen::MatrixXd(Eigen::RowVector3d(0, 0, 1).replicate(2, 1)));
  data.set_uv(UV);
  // The shader tints the material by the picture: white ambient alone
  // gives the picture's own colours, however the page is turned to the light.
  data.V_material_ambient = Eigen::RowVector3d(1, 1, 1);
  data.V_material_diffuse = Eigen::RowVector3d(0, 0, 0);
  data.V_material_specular = Eigen::RowVector3d(0, 0, 0);
  data.set_texture(picture.width, picture.height, picture.rgba);
  // The paper's edge, which the file does not draw, in a light grey beside it.
  Eigen::MatrixXd from(4, 3), to(4, 3);
  for (int i = 0; i < 4; ++i) {
    from.row(i) = V.row(i);
    to.row(i) = V.row((i + 1) % 4);
  }
  data.set_lines(from, to, Eigen::RowVector3d(0.6, 0.6, 0.6));
  viewer.core.show_texture = true;
}

void HidePagePicture(meshview::Viewer& viewer)
{
  if (!viewer.data.texture.rgba.empty())
    viewer.data.set_texture(0, 0, {});
  viewer.core.show_texture = false;
}

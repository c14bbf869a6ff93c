// The picture on the one-page cutout: the whole strip as the builder laid
// it flat, printed as one piece under its outline.
#ifndef PELVANOR_CUTOUT_PICTURE_H
#define PELVANOR_CUTOUT_PICTURE_H

#include <Eigen/Core>
#include <string>
#include <vector>

#include "PagePictures.h"

// PostScript (level 2) that draws `picture` (loaded without sheets) on the
// strip of `outline` over `Vuv` where WriteCutoutPage draws it: the JPEG of
// the strip's raster, bleed included, clipped to the strip grown by the
// bleed, in a gsave of its own so that the page's lines go on as before.
// "" when the strip has no outline.
std::string CutoutPicturePostScript(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                                    const TemplatePicture& picture);

#endif

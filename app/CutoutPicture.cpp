/*
 * Turns a template's picture into PostScript for drawing under the one-page cutout. The whole
 * strip becomes one polygon; the picture is rendered over it with a bleed, compressed as JPEG and
 * embedded as ASCII85 text. CutoutFrame gives the placement, so the picture lines up with the
 * outline from WriteCutoutPage. With no outline, an empty raster or a failed encoding, the result
 * is an empty string.
 */
#include "CutoutPicture.h"

#include <cstdio>

#include "Cutout.h"
#include "SheetGeometry.h"

namespace {

// `bytes` in ASCII85, lines of at most 75 characters, ended by "~>".
std::string Ascii85(const std::vector<std::uint8_t>& bytes)
{
  std::string out;
  size_t column = 0;
  const auto put = [&](char c) {
    out += c;
    if (++column == 75) {
      out += '\n';
      column = 0;
    }
  };
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const size_t n = std::min<size_t>(4, bytes.size() - i);
    std::uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
      word = word << 8 | (k < n ? bytes[i + k] : 0);
    if (n == 4 && word == 0) {
      put('z');
      continue;
    }
    char digits[5];
    for (int k = 4; k >= 0; --k) {
      digits[k] = static_cast<char>('!' + word % 85);
      word /= 85;
    }
    // A short tail of n bytes, padded with zeros, needs only n + 1 digits: the single byte 1 gives
    // "!<".
    for (size_t k = 0; k < n + 1; ++k)
      put(digits[k]);
  }
  return out + "~>\n";
}

std::string Number(double value)
{
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  return buffer;
}

} // namespace

std::string CutoutPicturePostScript(const Eigen::MatrixXd& Vuv, const std::vector<int>& outline,
                                    const TemplatePicture& picture)
{
  if (outline.empty())
    return "";
  StripRims rims;
  ReadStripRims(Vuv, outline, rims);
  Eigen::MatrixX2d strip;
  StripPolygon(rims, 0, static_cast<int>(rims.lower.rows()) - 1, strip);
  PieceRaster raster;
  RenderPiecePicture(picture.flat, picture.picture, AllFaces(picture.flat), strip, Rigid(),
                     picture.dots_per_mm, kPictureBleed, raster);
  std::vector<std::uint8_t> jpeg;
  if (raster.width == 0 || raster.height == 0 ||
      !EncodeJpeg(raster.width, raster.height, raster.rgba, kPageImageQuality, jpeg))
    return "";
  // The flat strip's millimetres, v turned down, onto the page's points.
  Eigen::Vector2d origin, scale;
  CutoutFrame(Vuv, origin, scale);
  // CutoutFrame scales by centimetres: across, 28.33 points per centimetre become 2.833 per
  // millimetre here. The minus turns v upright again.
  std::string ps = "gsave\n" + Number(origin.x()) + " " + Number(origin.y()) + " translate " +
                   Number(scale.x() / 10) + " " + Number(-scale.y() / 10) + " scale\n";
  // The polygons share one path and one clip, since clipping to each in turn would leave only
  // their intersection.
  for (const Eigen::MatrixX2d& clip : raster.bleed)
    for (Eigen::Index i = 0; i < clip.rows(); ++i)
      ps += Number(clip(i, 0)) + " " + Number(clip(i, 1)) + (i == 0 ? " moveto\n" : " lineto\n") +
            (i + 1 == clip.rows() ? "closepath\n" : "");
  const std::string w = std::to_string(raster.width), h = std::to_string(raster.height);
  // The image fills a unit square, scaled here to its size in millimetres. Its data must directly
  // follow the image operator, because the filter reads on from there in the page's own file.
  ps += "clip newpath\n" + Number(raster.top_left.x()) + " " + Number(raster.top_left.y()) + " translate " +
        Number(raster.width * raster.pixel_size) + " " + Number(raster.height * raster.pixel_size) +
        " scale\n/DeviceRGB setcolorspace\n/PictureSource currentfile /ASCII85Decode filter def\n"
        "<< /ImageType 1 /Width " +
        w + " /Height " + h + " /BitsPerComponent 8 /Decode [0 1 0 1 0 1] /ImageMatrix [" + w + " 0 0 " + h +
        " 0 0] /DataSource PictureSource /DCTDecode filter >> image\n" + Ascii85(jpeg) +
        // The rest of the data, its end marker, is read so that the page goes on after it.
        "PictureSource flushfile\ngrestore\n";
  return ps;
}

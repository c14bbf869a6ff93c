// The design's picture as the window shows it: read once for each file and
// fit the design names, shrunk to what a texture needs, and laid on the
// strip by per-corner coordinates, wound and flat alike (their faces are
// the same).
#ifndef PELVANOR_STRIP_TEXTURE_H
#define PELVANOR_STRIP_TEXTURE_H

#include <cstdint>
#include <string>

#include <Eigen/Core>

#include "Console.h"
#include "Design.h"
#include "PictureFile.h"
#include "PictureImage.h"
#include "Strip.h"

// A texture's longest side, texels: a window shows no more of a picture
// wound round a cone, and GL takes it everywhere.
constexpr int kMostTextureSide = 2048;

struct StripTexture {
  std::string path;        // the file read, "" for none
  PictureImage image;      // shrunk to at most kMostTextureSide a side; empty when none or refused
  PictureProblem problem;  // why the file could not be used
  std::uint64_t loads = 0; // files read so far: the texture changes with it
};

// Reads the picture of `design` into `texture` when its file is not the
// one read last (and empties it when the design has none). Returns the
// picture's "[ERROR] " line when a file just read cannot be used, else
// nothing.
ConsoleLines BringStripTexture(const Design& design, StripTexture& texture);

// Whether `texture` holds a picture to show.
bool HasTexture(const StripTexture& texture);

// The texture coordinates of every corner of the faces of `strip`, built
// from `design`, for the picture of `texture` fitted as the design says,
// into `UV` (3 #F x 2, as set_uv takes them); 0 rows when there is no
// picture or no strip.
void StripTextureCoordinates(const Design& design, const StripTexture& texture, const Strip& strip,
                             Eigen::MatrixXd& UV);

#endif

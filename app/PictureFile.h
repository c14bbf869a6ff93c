// Pictures as files: a PNG or JPEG read into the picture the cone needs,
// and a piece's raster written out as PNG or JPEG bytes for a template
// file to embed. What can go wrong with a user's file is a PictureProblem
// that says which file and why.
#ifndef PELVANOR_PICTURE_FILE_H
#define PELVANOR_PICTURE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "ConePicture.h"
#include "PictureImage.h"
#include "StripShape.h"

// A picture may have at most this many pixels, by the size its header
// gives, checked before a pixel is decoded: more would take gigabytes
// where no print needs a tenth of them.
constexpr double kMostPicturePixels = 100e6;

enum class PictureFault {
  kNone,
  kMissing,       // no such file (or folder on its way)
  kFolder,        // a folder, not a file
  kNotAFile,      // a device, a pipe, ...
  kUnreadable,    // detail: the system's reason
  kEmpty,         // no bytes at all
  kNotAnImage,    // neither PNG nor JPEG
  kCutShort,      // ends before the picture does
  kNoPixels,      // width and height as the header gives them
  kTooManyPixels, // width and height as the header gives them
  kFileTooLarge,  // more bytes than the decoder takes
  kUndecodable,   // detail: the decoder's reason
};

struct PictureProblem {
  PictureFault fault = PictureFault::kNone;
  std::string path;
  long long width = 0, height = 0; // kNoPixels, kTooManyPixels
  std::string detail;

  explicit operator bool() const { return fault != PictureFault::kNone; }
};

// Reads the PNG or JPEG at `path` into `picture` (RGBA8, top row first),
// shrunk once by a box filter to what the cone of `shape` needs under
// `fit` at `dots_per_mm` (PicturePixelsNeeded), or left at its own size
// when it has no more than that, `dots_per_mm` is 0 or no strip builds
// from `shape`.
// Returns no fault, or which and why; `picture` is then left as it was.
PictureProblem LoadPicture(const std::string& path, const StripShape& shape, PictureFit fit,
                           double dots_per_mm, PictureImage& picture);

// Why `problem` makes the picture unusable, as the rest of a sentence:
// "it is not a PNG or JPEG image".
std::string PictureProblemReason(const PictureProblem& problem);

// The console line of `problem`:
// [ERROR] Cannot use the picture "x.png": it is not a PNG or JPEG image
std::string PictureProblemLine(const PictureProblem& problem);

// `width` x `height` RGBA8 pixels (top row first, alpha not premultiplied)
// as a PNG file's bytes, alpha kept, into `bytes`. Returns whether it could.
bool EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba,
               std::vector<std::uint8_t>& bytes);

// The same as a baseline JPEG of `quality` (1 to 100), laid on white
// paper, since JPEG keeps no alpha: the smaller file for photographs,
// clipped to its piece by the writer. Through libjpeg-turbo, which encodes
// some five times as fast as stb: a 12-page A4 template's pictures would
// take stb two of the three seconds it may take in all.
bool EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgba, int quality,
                std::vector<std::uint8_t>& bytes);

#endif

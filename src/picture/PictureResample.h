// Shrinking a picture to the size it is used at, once, so that no piece
// and no upload holds it at the file's full size.
#ifndef PELVANOR_PICTURE_RESAMPLE_H
#define PELVANOR_PICTURE_RESAMPLE_H

#include "PictureImage.h"

// The size `picture_width` x `picture_height` texels shrinks to so that it
// keeps its aspect ratio and still has at least `need_width` texels across
// or `need_height` down, whichever asks for more; its own size when it has
// no more than that. Outputs `width` and `height`, at least 1 each.
void ShrunkSize(int picture_width, int picture_height, int need_width, int need_height, int& width,
                int& height);

// `picture` (whole) shrunk to `width` x `height` (each from 1 to the
// picture's own) by a box filter: each texel the mean of the part of the
// picture it covers, texels cut by its edges weighed by the share they
// give, colours weighed by their alpha so that transparent texels lend no
// colour. Into `shrunk`, replaced whole; the source size is kept, and
// `opaque` says whether every alpha came out 255.
void ShrinkPicture(const PictureImage& picture, int width, int height, PictureImage& shrunk);

// The same from the texels `rgba` of a picture `picture_width` x
// `picture_height` as a decoder hands them over, so that they need not be
// copied first; the result's source size is the picture's.
void ShrinkPicture(const std::uint8_t* rgba, int picture_width, int picture_height, int width, int height,
                   PictureImage& shrunk);

#endif

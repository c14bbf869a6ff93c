#include "PictureFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <jpeglib.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Console.h"
#include "PictureResample.h"
#include "StripInputs.h"

namespace {

const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// How far a file's own structure goes: whole, ending before the picture
// does, or not laid out as its format is.
enum class Structure { kWhole, kCutShort, kMalformed };

std::uint32_t Big32(const std::uint8_t* p)
{
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

unsigned Big16(const std::uint8_t* p)
{
  return (unsigned{p[0]} << 8) | p[1];
}

// A PNG's size from its header chunk, and whether its chunks run on to the
// end chunk. The decoder reads past a file's end as zeros, so a file cut
// short is found here, by its chunks' own lengths.
Structure ReadPng(const std::vector<std::uint8_t>& bytes, long long& width, long long& height, bool& sized)
{
  const size_t n = bytes.size();
  sized = false;
  // Signature, then the header chunk: length, "IHDR", width, height.
  if (n < 24)
    return Structure::kCutShort;
  if (Big32(&bytes[8]) != 13 || std::memcmp(&bytes[12], "IHDR", 4) != 0)
    return Structure::kMalformed;
  width = Big32(&bytes[16]);
  height = Big32(&bytes[20]);
  sized = true;
  size_t at = 8;
  while (true) {
    if (n - at < 12)
      return Structure::kCutShort;
    const size_t length = Big32(&bytes[at]);
    if (length > n - at - 12)
      return Structure::kCutShort;
    if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0)
      return Structure::kWhole;
    at += 12 + length;
  }
}

bool StartOfFrame(unsigned marker)
{
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A JPEG's size from its frame header, and whether its segments and scans
// run on to the end marker. The decoder fills a scan cut short with grey
// and calls it done, so a file cut short is found here.
Structure ReadJpeg(const std::vector<std::uint8_t>& bytes, long long& width, long long& height, bool& sized)
{
  const size_t n = bytes.size();
  sized = false;
  size_t at = 2;
  while (true) {
    if (at >= n)
      return Structure::kCutShort;
    if (bytes[at] != 0xFF)
      return Structure::kMalformed;
    while (at < n && bytes[at] == 0xFF) // fill bytes before a marker
      ++at;
    if (at >= n)
      return Structure::kCutShort;
    const unsigned marker = bytes[at++];
    if (marker == 0xD9)
      return sized ? Structure::kWhole : Structure::kMalformed;
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
      continue; // no length
    if (n - at < 2)
      return Structure::kCutShort;
    const size_t length = Big16(&bytes[at]);
    if (length < 2)
      return Structure::kMalformed;
    if (length > n - at)
      return Structure::kCutShort;
    if (StartOfFrame(marker)) {
      if (length < 7)
        return Structure::kMalformed;
      height = Big16(&bytes[at + 3]);
      width = Big16(&bytes[at + 5]);
      sized = true;
    }
    at += length;
    if (marker == 0xDA) {
      // Entropy-coded data: a 0xFF in it is followed by 0 or a restart
      // marker; anything else is the next marker.
      while (true) {
        if (n - at < 2)
          return Structure::kCutShort;
        if (bytes[at] == 0xFF && bytes[at + 1] != 0 && !(bytes[at + 1] >= 0xD0 && bytes[at + 1] <= 0xD7))
          break;
        ++at;
      }
    }
  }
}

PictureProblem Problem(PictureFault fault, const std::string& path, std::string detail = "")
{
  PictureProblem problem;
  problem.fault = fault;
  problem.path = path;
  problem.detail = std::move(detail);
  return problem;
}

// The whole file at `path` into `bytes`, or why not.
PictureProblem ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      return Problem(PictureFault::kMissing, path);
    return Problem(PictureFault::kUnreadable, path, std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode))
    return Problem(PictureFault::kFolder, path);
  if (!S_ISREG(st.st_mode))
    return Problem(PictureFault::kNotAFile, path);
  if (st.st_size > INT_MAX)
    return Problem(PictureFault::kFileTooLarge, path);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return Problem(PictureFault::kUnreadable, path, std::strerror(errno));
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t r = read(fd, bytes.data() + got, bytes.size() - got);
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0) {
      const int error = errno;
      close(fd);
      return Problem(PictureFault::kUnreadable, path, std::strerror(error));
    }
    if (r == 0)
      break; // the file shrank meanwhile: what is there is what there is
    got += static_cast<size_t>(r);
  }
  close(fd);
  bytes.resize(got);
  if (bytes.empty())
    return Problem(PictureFault::kEmpty, path);
  return PictureProblem();
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, const std::uint8_t* prefix, size_t length)
{
  return bytes.size() >= length && std::memcmp(bytes.data(), prefix, length) == 0;
}

// Whether `bytes`, too short to tell, are how a PNG or JPEG begins.
bool BeginsLikeAnImage(const std::vector<std::uint8_t>& bytes)
{
  const std::uint8_t jpeg[3] = {0xFF, 0xD8, 0xFF};
  const size_t n = bytes.size();
  return (n < sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, n) == 0) ||
         (n < sizeof jpeg && std::memcmp(bytes.data(), jpeg, n) == 0);
}

// libjpeg's error manager, with where to jump back to when it fails: its
// own default ends the process.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void JpegFails(j_common_ptr jpeg)
{
  std::longjmp(reinterpret_cast<JpegErrors*>(jpeg->err)->back, 1);
}

// Where libjpeg writes: a block at a time onto the end of `bytes`.
struct JpegDestination {
  jpeg_destination_mgr manager;
  std::vector<std::uint8_t>* bytes = nullptr;
  std::vector<std::uint8_t> block;
};

void StartJpegBlock(j_compress_ptr jpeg)
{
  auto* d = static_cast<JpegDestination*>(jpeg->client_data);
  d->manager.next_output_byte = d->block.data();
  d->manager.free_in_buffer = d->block.size();
}

boolean JpegBlockFull(j_compress_ptr jpeg)
{
  auto* d = static_cast<JpegDestination*>(jpeg->client_data);
  d->bytes->insert(d->bytes->end(), d->block.begin(), d->block.end());
  StartJpegBlock(jpeg);
  return TRUE;
}

void EndJpeg(j_compress_ptr jpeg)
{
  auto* d = static_cast<JpegDestination*>(jpeg->client_data);
  const size_t used = d->block.size() - d->manager.free_in_buffer;
  d->bytes->insert(d->bytes->end(), d->block.begin(), d->block.begin() + static_cast<long>(used));
}

void AppendBytes(void* context, void* data, int size)
{
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), p, p + size);
}

} // namespace

PictureProblem LoadPicture(const std::string& path, const StripShape& shape, PictureFit fit,
                           double dots_per_mm, PictureImage& picture)
{
  std::vector<std::uint8_t> bytes;
  if (PictureProblem problem = ReadFile(path, bytes))
    return problem;
  const std::uint8_t jpeg[3] = {0xFF, 0xD8, 0xFF};
  const bool png = StartsWith(bytes, kPngSignature, sizeof kPngSignature);
  if (!png && !StartsWith(bytes, jpeg, sizeof jpeg))
    return Problem(BeginsLikeAnImage(bytes) ? PictureFault::kCutShort : PictureFault::kNotAnImage, path);

  long long width = 0, height = 0;
  bool sized = false;
  const Structure structure =
      png ? ReadPng(bytes, width, height, sized) : ReadJpeg(bytes, width, height, sized);
  // The size comes first: a header that asks for too much is refused
  // whatever follows it.
  if (sized && (width == 0 || height == 0 || static_cast<double>(width) * height > kMostPicturePixels)) {
    PictureProblem problem =
        Problem(width == 0 || height == 0 ? PictureFault::kNoPixels : PictureFault::kTooManyPixels, path);
    problem.width = width;
    problem.height = height;
    return problem;
  }
  if (structure == Structure::kCutShort)
    return Problem(PictureFault::kCutShort, path);
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (structure == Structure::kMalformed || !stbi_info_from_memory(bytes.data(), length, &w, &h, &channels))
    return Problem(PictureFault::kUndecodable, path,
                   structure == Structure::kMalformed ? "its layout is damaged" : stbi_failure_reason());

  // A design whose strip does not build has no surface to size it for.
  int need_width = w, need_height = h;
  if (dots_per_mm > 0 && !StripShapeProblem(shape))
    PicturePixelsNeeded(shape, MakeConePicture(shape, fit, w, h), dots_per_mm, need_width, need_height);
  int to_width, to_height;
  ShrunkSize(w, h, need_width, need_height, to_width, to_height);

  std::uint8_t* texels = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
  if (!texels)
    return Problem(PictureFault::kUndecodable, path, stbi_failure_reason());
  bytes = std::vector<std::uint8_t>(); // the file's bytes are done with before the picture is shrunk
  PictureImage result;
  if (to_width < w || to_height < h) {
    ShrinkPicture(texels, w, h, to_width, to_height, result);
  } else {
    result.width = result.source_width = w;
    result.height = result.source_height = h;
    result.rgba.assign(texels, texels + 4 * static_cast<size_t>(w) * h);
    // A file without alpha is opaque throughout; one with it, where it says.
    result.opaque = channels == 1 || channels == 3 || AllOpaque(result);
  }
  stbi_image_free(texels);
  picture = std::move(result);
  return PictureProblem();
}

std::string PictureProblemReason(const PictureProblem& problem)
{
  switch (problem.fault) {
  case PictureFault::kNone:
    return "";
  case PictureFault::kMissing:
    return "there is no such file";
  case PictureFault::kFolder:
    return "it is a folder, not a file";
  case PictureFault::kNotAFile:
    return "it is not a regular file";
  case PictureFault::kUnreadable:
    return "it cannot be read: " + problem.detail;
  case PictureFault::kEmpty:
    return "it is empty";
  case PictureFault::kNotAnImage:
    return "it is not a PNG or JPEG image";
  case PictureFault::kCutShort:
    return "it is cut short";
  case PictureFault::kNoPixels:
    return Line("it has no pixels (", problem.width, " x ", problem.height, ")");
  case PictureFault::kTooManyPixels:
    return Line("it is ", problem.width, " x ", problem.height, " pixels, more than ",
                kMostPicturePixels / 1e6, " megapixels");
  case PictureFault::kFileTooLarge:
    return "it is larger than 2 GB";
  case PictureFault::kUndecodable:
    return "it cannot be decoded: " + problem.detail;
  }
  return "";
}

std::string PictureProblemLine(const PictureProblem& problem)
{
  return "[ERROR] Cannot use the picture \"" + problem.path + "\": " + PictureProblemReason(problem);
}

bool EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba, std::vector<std::uint8_t>& bytes)
{
  bytes.clear();
  if (width <= 0 || height <= 0 || rgba.size() != 4 * static_cast<size_t>(width) * height)
    return false;
  return stbi_write_png_to_func(AppendBytes, &bytes, width, height, 4, rgba.data(), 4 * width) != 0;
}

bool EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgba, int quality,
                std::vector<std::uint8_t>& bytes)
{
  bytes.clear();
  if (width <= 0 || height <= 0 || rgba.size() != 4 * static_cast<size_t>(width) * height)
    return false;
  // Everything with a destructor exists before the jump back is set, and
  // nothing libjpeg changes of it is read once it has jumped.
  std::vector<JSAMPLE> row(3 * static_cast<size_t>(width));
  JpegDestination destination;
  destination.bytes = &bytes;
  destination.block.resize(1 << 16);
  destination.manager.init_destination = StartJpegBlock;
  destination.manager.empty_output_buffer = JpegBlockFull;
  destination.manager.term_destination = EndJpeg;
  jpeg_compress_struct jpeg;
  JpegErrors errors;
  jpeg.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFails;
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&jpeg);
    bytes.clear();
    return false;
  }
  jpeg_create_compress(&jpeg);
  jpeg.client_data = &destination;
  jpeg.dest = &destination.manager;
  jpeg.image_width = static_cast<JDIMENSION>(width);
  jpeg.image_height = static_cast<JDIMENSION>(height);
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&jpeg, TRUE);
  while (jpeg.next_scanline < jpeg.image_height) {
    const std::uint8_t* p = rgba.data() + 4 * static_cast<size_t>(jpeg.next_scanline) * width;
    for (int x = 0; x < width; ++x) {
      const unsigned a = p[4 * x + 3];
      for (int c = 0; c < 3; ++c)
        row[3 * x + c] = static_cast<JSAMPLE>((p[4 * x + c] * a + 255 * (255 - a) + 127) / 255);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&jpeg, rows, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  return true;
}

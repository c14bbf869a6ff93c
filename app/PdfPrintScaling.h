// Asking PDF viewers to print at the pages' own size (/PrintScaling /None),
// which cairo has no way to say: an incremental update at the file's end
// gives its catalog the viewer preference, as any PDF may be updated. The
// file streams past on its way out and is never read again: what the
// update needs of it is gathered as it goes.
#ifndef PELVANOR_PDF_PRINT_SCALING_H
#define PELVANOR_PDF_PRINT_SCALING_H

#include <cstddef>
#include <string>

// What the update needs of a PDF, gathered from its bytes in order.
struct PdfTail {
  long long length = 0; // bytes so far
  std::string window;   // the bytes from `window_start` on, a few of them
  long long window_start = 0;
  long long searched = 0;    // looked through up to here
  long long catalog_at = -1; // where a catalog object begins that has not ended yet
  std::string catalog;       // the last whole catalog object, "N G obj" to "endobj"
  long long trailer_at = -1; // where the last trailer begins; kept to the end
};

// Reads the next `size` bytes of the PDF at `data` into `tail`.
void ReadPdfTail(const char* data, size_t size, PdfTail& tail);

// The update to append to the PDF that `tail` read whole: its catalog again
// with the preference (and the version, 1.6, that has it), a cross-reference
// section for it and a trailer that leads back to the file's own. False
// when the file has no catalog or trailer as a PDF writer lays them out.
bool PrintScalingUpdate(const PdfTail& tail, std::string& update);

#endif

#include "Sheets.h"

// Placeholder so the library links while the layout is written; replaced by
// the real layout before anything calls it.

#ifndef PELVANOR_STRIP_H
#define PELVANOR_STRIP_H

#include <string>
#include <vector>

// Builds the strip from the current parameters into V, F and P, appending
// its rim edges to `outline`, and unrolls it into Vuv. Input from which no
// strip can be built gets one "[ERROR] " line and leaves an empty strip;
// the reason is returned too (without "[ERROR] "), "" when it was built.
std::string BuildStrip(std::vector<int>& outline);

#endif

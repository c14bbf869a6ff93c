#pragma once
#include <cstdint>

struct ImDrawData;

namespace meshview {

// Input: draw, a rendered Dear ImGui frame. Output: a 64-bit hash of all
// it would draw (display size and scale, every list's vertices, indices
// and commands), so that two layouts can be told apart without keeping
// either: equal frames give equal fingerprints, and different ones differ
// but for a chance of 2^-64.
std::uint64_t panel_fingerprint(const ImDrawData& draw);

} // namespace meshview

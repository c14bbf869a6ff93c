#include "panel_fingerprint.h"

#include <cstring>

#include <imgui.h>

namespace meshview {

namespace {

// FNV-1a over bytes: the frames are a few thousand vertices, so a simple
// hash costs nothing beside laying them out.
struct Hash {
  std::uint64_t value = 14695981039346656037ull;
  void bytes(const void* data, size_t size)
  {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
      value = (value ^ p[i]) * 1099511628211ull;
  }
  template <class T> void add(const T& x) { bytes(&x, sizeof x); }
};

} // namespace

std::uint64_t panel_fingerprint(const ImDrawData& draw)
{
  Hash h;
  h.add(draw.DisplayPos.x);
  h.add(draw.DisplayPos.y);
  h.add(draw.DisplaySize.x);
  h.add(draw.DisplaySize.y);
  h.add(draw.FramebufferScale.x);
  h.add(draw.FramebufferScale.y);
  h.add(draw.CmdListsCount);
  for (int n = 0; n < draw.CmdListsCount; ++n) {
    const ImDrawList& list = *draw.CmdLists[n];
    // ImDrawVert is three packed members, without padding; commands are
    // hashed member by member, since theirs has some.
    h.add(list.VtxBuffer.Size);
    h.bytes(list.VtxBuffer.Data, sizeof(ImDrawVert) * static_cast<size_t>(list.VtxBuffer.Size));
    h.add(list.IdxBuffer.Size);
    h.bytes(list.IdxBuffer.Data, sizeof(ImDrawIdx) * static_cast<size_t>(list.IdxBuffer.Size));
    h.add(list.CmdBuffer.Size);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      h.add(cmd.ClipRect.x);
      h.add(cmd.ClipRect.y);
      h.add(cmd.ClipRect.z);
      h.add(cmd.ClipRect.w);
      h.add(cmd.TextureId);
      h.add(cmd.VtxOffset);
      h.add(cmd.IdxOffset);
      h.add(cmd.ElemCount);
      h.add(cmd.UserCallback != nullptr);
    }
  }
  return h.value;
}

} // namespace meshview

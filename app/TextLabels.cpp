#include "TextLabels.h"

bool Utf8CharacterAt(const std::string& text, size_t at, char32_t& code_point, size_t& length)
{
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t n = 0;
  char32_t least = 0; // below this the same code point has a shorter form
  if (lead < 0x80) {
    code_point = lead;
    length = 1;
    return true;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    least = 0x80;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    least = 0x800;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    least = 0x10000;
    code_point = lead & 0x07;
  } else {
    return false; // a continuation byte, an overlong lead (0xC0, 0xC1) or past U+10FFFF
  }
  if (text.size() - at < n)
    return false;
  for (size_t i = 1; i < n; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80)
      return false;
    code_point = (code_point << 6) | (byte(at + i) & 0x3F);
  }
  if (code_point < least || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
    return false;
  length = n;
  return true;
}

std::string RepairedUtf8(const std::string& bytes)
{
  std::string text;
  text.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    char32_t code_point = 0;
    size_t length = 0;
    if (Utf8CharacterAt(bytes, at, code_point, length)) {
      text.append(bytes, at, length);
      at += length;
    } else {
      // One byte at a time, so that the bytes after a broken sequence are
      // read afresh and a name loses no more than its bad bytes.
      text += kReplacementCharacter;
      ++at;
    }
  }
  return text;
}

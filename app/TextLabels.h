// Names are labels, not trusted text: whatever bytes a name holds, what a
// file shows of it is well-formed UTF-8.
#ifndef PELVANOR_TEXT_LABELS_H
#define PELVANOR_TEXT_LABELS_H

#include <cstddef>
#include <string>

// The replacement character U+FFFD in UTF-8, shown for what cannot be read.
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";

// Whether a well-formed UTF-8 sequence starts at byte `at` (< text.size()) of
// `text`: the shortest form of a code point up to U+10FFFF that is not a
// surrogate. Outputs, when it does: the code point and the sequence's length
// in bytes.
bool Utf8CharacterAt(const std::string& text, size_t at, char32_t& code_point, size_t& length);

// `bytes` as well-formed UTF-8: each byte that is not part of a well-formed
// sequence (a Latin-1 letter, 0xFF, a sequence cut short or too long)
// becomes U+FFFD; everything else stays as it was.
std::string RepairedUtf8(const std::string& bytes);

#endif

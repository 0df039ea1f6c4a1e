/*
 * selenodia/text.h: UTF-8 <-> UTF-16 for the platform's own code, where a
 * WCHAR string meets a host path, a database text or a message.
 *
 * Invalid input never fails: an unpaired surrogate or a malformed UTF-8
 * sequence becomes U+FFFD, so a bad value cannot break a log line or a
 * query. The pieces they are built from (code point reading and writing)
 * are here too, for the places that treat bad input another way.
 */
#ifndef SELENODIA_TEXT_H
#define SELENODIA_TEXT_H

#include <string>
#include <string_view>

namespace selenodia::text {

/* Outside text (a name read from a file, a line of a script) as a message
 * quotes it: line breaks and tabs as \n, \r and \t, the other control
 * characters as \xHH, everything else as it is, so that the message stays
 * one line of plain text whatever the input held. */
inline std::string EscapeControls(std::string_view in) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(in.size());
  for (char c : in) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (b < 0x20 || b == 0x7F) out += std::string("\\x") + hex[b >> 4] + hex[b & 15];
    else out += c;
  }
  return out;
}

/* The building blocks, for code that needs other rules for bad input. */

inline bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

/* The code point at in[*i], a surrogate pair taken together; an unpaired
 * surrogate is answered as it is. Advances *i past what it read. */
inline char32_t NextCodePoint(std::u16string_view in, size_t* i) {
  char32_t c = in[*i];
  ++*i;
  if (c >= 0xD800 && c <= 0xDBFF && *i < in.size() && in[*i] >= 0xDC00 && in[*i] <= 0xDFFF) {
    c = 0x10000 + ((c - 0xD800) << 10) + (in[*i] - 0xDC00);
    ++*i;
  }
  return c;
}

/* Appends c (at most U+10FFFF) in UTF-8; a surrogate is written as the
 * three bytes of its own value. */
inline void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

/* Appends c (at most U+10FFFF) in UTF-16, as a pair past U+FFFF. */
inline void AppendUtf16(std::u16string* out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    *out += static_cast<char16_t>(0xD800 + (c >> 10));
    *out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    *out += static_cast<char16_t>(c);
  }
}

/* Reads the UTF-8 sequence at in[i] into *c and its length into *len.
 * False for a bad lead byte, a missing or bad continuation byte, an
 * overlong form or a value past U+10FFFF. A surrogate's three bytes are
 * read as that surrogate: the caller decides whether it may stand. */
inline bool DecodeUtf8(std::string_view in, size_t i, char32_t* c, size_t* len) {
  unsigned char b = static_cast<unsigned char>(in[i]);
  if (b < 0x80) { *c = b; *len = 1; }
  else if (b >= 0xC2 && b < 0xE0) { *c = b & 0x1F; *len = 2; }
  else if (b >= 0xE0 && b < 0xF0) { *c = b & 0x0F; *len = 3; }
  else if (b >= 0xF0 && b < 0xF5) { *c = b & 0x07; *len = 4; }
  else return false;
  if (*len > in.size() - i) return false;
  for (size_t k = 1; k < *len; ++k) {
    unsigned char cb = static_cast<unsigned char>(in[i + k]);
    if ((cb & 0xC0) != 0x80) return false;
    *c = (*c << 6) | (cb & 0x3F);
  }
  return !((*len == 3 && *c < 0x800) || (*len == 4 && (*c < 0x10000 || *c > 0x10FFFF)));
}

inline std::string Utf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    char32_t c = NextCodePoint(in, &i);
    AppendUtf8(&out, IsSurrogate(c) ? 0xFFFD : c);
  }
  return out;
}

/* A null pointer reads as the empty string. */
inline std::string Utf8(const char16_t* in) { return in ? Utf8(std::u16string_view(in)) : std::string(); }

inline std::u16string Utf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    char32_t c;
    size_t len;
    // Malformed bytes and encoded surrogates become U+FFFD one byte at a time.
    if (!DecodeUtf8(in, i, &c, &len) || IsSurrogate(c)) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    AppendUtf16(&out, c);
    i += len;
  }
  return out;
}

}  // namespace selenodia::text

#endif

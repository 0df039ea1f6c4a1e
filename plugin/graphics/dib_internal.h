/*
 * dib_internal.h: pieces of the graphics library shared between its own
 * source files: the little-endian field helpers, the byte sources the file
 * readers take their input from, and the DIB section wrapper of surface
 * images. Nothing outside plugin/graphics includes this.
 */
#ifndef SELENODIA_GRAPHICS_DIB_INTERNAL_H
#define SELENODIA_GRAPHICS_DIB_INTERNAL_H

#include <cstring>

#include "graphics.h"

namespace graphics_internal {

inline DWORD Get32(const BYTE* p) {
  return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}
inline WORD Get16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
inline void Put32(BYTE* p, DWORD v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
  p[2] = BYTE(v >> 16);
  p[3] = BYTE(v >> 24);
}
inline void Put16(BYTE* p, WORD v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}

/* A file opened for reading (read access, no sharing, open existing);
 * closed when the object goes. */
class FileSource {
 public:
  explicit FileSource(LPCWSTR path);
  ~FileSource();
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  bool Ok() const;
  /* The file's size in bytes; false when it cannot be had. */
  bool Size(DWORD* size);
  /* Reads up to `count` bytes at the current position; answers how many. */
  DWORD Read(void* buffer, DWORD count);
  /* Closes the file early (after the last read). */
  void Close();

 private:
  HANDLE file_;
};

/* The same interface over bytes already in memory. */
class MemorySource {
 public:
  MemorySource(const BYTE* data, DWORD size) : data_(data), size_(size) {}
  bool Ok() const { return data_ != nullptr || size_ == 0; }
  bool Size(DWORD* size) {
    *size = size_;
    return true;
  }
  DWORD Read(void* buffer, DWORD count) {
    DWORD n = count < size_ - pos_ ? count : size_ - pos_;
    if (n) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return n;
  }
  void Close() {}

 private:
  const BYTE* data_;
  DWORD size_;
  DWORD pos_ = 0;
};

/* Makes the DIB section of a surface image from its header; `pixels`
 * receives the section's memory. */
bool CreateSurfaceBitmap(const BYTE* header, HBITMAP* bitmap, BYTE** pixels);
void DeleteSurfaceBitmap(HBITMAP bitmap);

}  // namespace graphics_internal

#endif

/*
 * file_source.cpp: the device file behind LoadBitmapFile and LoadMaskFile:
 * opened for reading with no sharing, sized, read, closed.
 */
#include "dib_internal.h"

namespace graphics_internal {

FileSource::FileSource(LPCWSTR path)
    : file_(path ? CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr)
                 : INVALID_HANDLE_VALUE) {}

FileSource::~FileSource() { Close(); }

bool FileSource::Ok() const { return file_ != INVALID_HANDLE_VALUE && file_ != nullptr; }

bool FileSource::Size(DWORD* size) {
  if (!Ok()) return false;
  const DWORD n = GetFileSize(file_, nullptr);
  if (n == 0xFFFFFFFF) return false;
  *size = n;
  return true;
}

DWORD FileSource::Read(void* buffer, DWORD count) {
  if (!Ok()) return 0;
  DWORD got = 0;
  if (count == 0) return 0;
  if (!ReadFile(file_, buffer, count, &got, nullptr)) return 0;
  return got;
}

void FileSource::Close() {
  if (Ok()) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

}  // namespace graphics_internal

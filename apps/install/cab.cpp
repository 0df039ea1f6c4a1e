// Cabinet files through libgcab. See cab.h.

#include "cab.h"

#include <libgcab.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <unordered_set>

#include "quoted.h"
#include "selenodia/text.h"

namespace selenodia::install {

namespace fs = std::filesystem;

namespace {

// Writes and reads cabinets through libgcab and turns each library failure into a one-line
// message. Writing gathers the host files in one MSZIP folder, streams the cabinet to a temporary
// name beside the destination and renames it into place. Reading loads the headers, checks names
// and limits, extracts under generated names and then compares each extracted size with the
// header's. The map from cabinet name to extracted path is filled by the extraction callback
// before a file is written, and a failure afterwards uses that same map to delete what came out.
template <typename T>
struct Unref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref<T>>;

// A GError is not a GObject, so it needs g_error_free where Unref would drop a reference.
struct ErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};

/* The library's message; it may quote names from the file. */
std::string Message(GError* e) { return e && e->message ? Shown(e->message) : "unknown error"; }

/* A name that is one plain component. */
bool PlainName(const std::string& name) {
  // The length counts bytes, not characters: 128 characters of two bytes each make 256 and are
  // refused.
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  // The bytes are taken as unsigned; as signed chars, those from 0x80 up would be negative and
  // fail the control character test, refusing UTF-8 names.
  for (unsigned char c : name)
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

// What NameFile needs and reports, passed through the library's single data pointer.
struct Extraction {
  std::map<std::string, fs::path>* contents;
  const fs::path* folder;
  std::string error;
  int next = 0;
};

/* Gives each file an extraction name of our own; refuses bad names. */
gboolean NameFile(GCabFile* file, gpointer data) {
  auto* x = static_cast<Extraction*>(data);
  std::string name = gcab_file_get_name(file);
  // Returning FALSE makes the library skip a file, not fail, so after the first bad name the rest
  // are skipped too and ReadCabinet has to look at `error` itself.
  if (!x->error.empty()) return FALSE;
  if (!PlainName(name)) {
    x->error = "the package holds the file name " + Quoted(name) + ", which is not a plain file name";
    return FALSE;
  }
  // The counter runs across all folders of the cabinet, giving f1, f2, f3 in the order the library
  // asks.
  std::string own = "f" + std::to_string(++x->next);
  gcab_file_set_extract_name(file, own.c_str());
  (*x->contents)[name] = *x->folder / own;
  return TRUE;
}

/* While a Cabinet is read: the library's own warnings about a damaged
 * file are not printed, the reader tells what is wrong in its one line. */
class QuietLibrary {
 public:
  // The handler belongs to the whole process, not to one cabinet, so it is in place only for the
  // life of this object.
  QuietLibrary()
      : id_(g_log_set_handler("gcab", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                              [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr)) {}
  ~QuietLibrary() { g_log_remove_handler("gcab", id_); }
  // A copy would remove the same handler id a second time.
  QuietLibrary(const QuietLibrary&) = delete;
  QuietLibrary& operator=(const QuietLibrary&) = delete;

 private:
  guint id_;
};

/* Whether a failed extraction ran out of room: the disk is full, or the
 * file size limit of the process was reached (EFBIG, for which the
 * library has no code of its own and keeps the system's message). */
bool NoSpace(const GError* e) {
  return e && e->domain == G_IO_ERROR &&
         (e->code == G_IO_ERROR_NO_SPACE || (e->message && std::strstr(e->message, g_strerror(EFBIG))));
}

/* A refused Cabinet: what was extracted of it goes. */
void Discard(std::map<std::string, fs::path>* contents) {
  // Errors are ignored: a file that was named but not yet extracted has nothing to remove.
  std::error_code ec;
  for (const auto& [name, file] : *contents) fs::remove(file, ec);
  contents->clear();
}

}  // namespace

bool WriteCabinet(const fs::path& out, const std::vector<std::pair<std::string, fs::path>>& files, std::string* error) {
  Ref<GCabCabinet> cab(gcab_cabinet_new());
  Ref<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
  GError* raw = nullptr;
  for (const auto& [name, host] : files) {
    if (!PlainName(name)) {
      *error = Quoted(name) + " is not a plain file name";
      return false;
    }
    Ref<GFile> source(g_file_new_for_path(host.c_str()));
    Ref<GCabFile> file(gcab_file_new_with_file(name.c_str(), source.get()));
    if (!gcab_folder_add_file(folder.get(), file.get(), FALSE, nullptr, &raw)) {
      // Takes over the error so that it is freed on return; `raw` still points to it for the
      // message.
      std::unique_ptr<GError, ErrorFree> e(raw);
      *error = "cannot add " + host.string() + ": " + Message(raw);
      return false;
    }
  }
  if (!gcab_cabinet_add_folder(cab.get(), folder.get(), &raw)) {
    std::unique_ptr<GError, ErrorFree> e(raw);
    *error = "cannot make the cabinet: " + Message(raw);
    return false;
  }
  // The temporary file is in the destination's folder ("a.cab" gives "a.cab.new"), so the rename
  // stays on one file system and an existing `out` is untouched until the new one is complete.
  fs::path temp = out;
  temp += ".new";
  Ref<GFile> target(g_file_new_for_path(temp.c_str()));
  Ref<GFileOutputStream> stream(g_file_replace(target.get(), nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &raw));
  if (!stream) {
    std::unique_ptr<GError, ErrorFree> e(raw);
    *error = "cannot write " + out.string() + ": " + Message(raw);
    return false;
  }
  bool written = gcab_cabinet_write_simple(cab.get(), G_OUTPUT_STREAM(stream.get()), nullptr, nullptr, nullptr, &raw);
  // The error moves to `e` and `raw` goes back to null, as GLib wants an error pointer that is
  // empty before the next call.
  std::unique_ptr<GError, ErrorFree> e(raw);
  raw = nullptr;
  // The stream is closed even after a failed write, but then without an error place, so the
  // message tells of the first failure. A close can fail by itself when buffered data cannot be
  // written.
  bool closed = g_output_stream_close(G_OUTPUT_STREAM(stream.get()), nullptr, written ? &raw : nullptr);
  std::unique_ptr<GError, ErrorFree> e2(raw);
  std::error_code ec;
  if (!written || !closed) {
    fs::remove(temp, ec);
    *error = "cannot write " + out.string() + ": " + Message(e.get() ? e.get() : e2.get());
    return false;
  }
  fs::rename(temp, out, ec);
  if (ec) {
    fs::remove(temp, ec);
    *error = "cannot write " + out.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool ReadCabinet(const fs::path& path, const fs::path& folder, std::map<std::string, fs::path>* contents,
                 std::string* error, const Limits& limits) {
  QuietLibrary quiet;
  contents->clear();
  GError* raw = nullptr;
  Ref<GFile> file(g_file_new_for_path(path.c_str()));
  Ref<GFileInputStream> stream(g_file_read(file.get(), nullptr, &raw));
  if (!stream) {
    std::unique_ptr<GError, ErrorFree> e(raw);
    *error = "cannot read " + path.string() + ": " + Message(raw);
    return false;
  }
  Ref<GCabCabinet> cab(gcab_cabinet_new());
  if (!gcab_cabinet_load(cab.get(), G_INPUT_STREAM(stream.get()), nullptr, &raw)) {
    std::unique_ptr<GError, ErrorFree> e(raw);
    *error = path.filename().string() + " is no readable cabinet: " + Message(raw);
    return false;
  }
  // Names first: each plain, none twice; then the limits, before anything
  // is extracted.
  std::unordered_set<std::u16string> seen;  // folded as the device compares names
  // Wider than the 32-bit sizes in the headers: two files of 3 GB add up to 6 GB and do not wrap
  // below the limit.
  unsigned long long expanded = 0;
  GPtrArray* folders = gcab_cabinet_get_folders(cab.get());
  for (guint i = 0; i < folders->len; ++i) {
    // The list is the caller's to free, its elements are the folder's. Hence each early return
    // below frees the list and leaves the files alone.
    GSList* files = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i)));
    for (GSList* f = files; f; f = f->next) {
      std::string name = gcab_file_get_name(GCAB_FILE(f->data));
      if (!PlainName(name)) {
        g_slist_free(files);
        *error = path.filename().string() + " holds the file name " + Quoted(name) + ", which is not a plain file name";
        return false;
      }
      if (!seen.insert(FoldedPath(text::Utf16(name))).second) {
        g_slist_free(files);
        *error = path.filename().string() + " holds " + Quoted(name) + " twice";
        return false;
      }
      expanded += gcab_file_get_size(GCAB_FILE(f->data));
    }
    g_slist_free(files);
  }
  // Duplicates were refused above, so the size of `seen` is the number of files.
  if (seen.size() > limits.files || expanded > limits.expandedBytes) {
    *error = path.filename().string() + " holds " + std::to_string(seen.size()) +
             (seen.size() == 1 ? " file of " : " files of ") +
             std::to_string(expanded) + " bytes expanded, over the installer's limits (" + DescribeLimits(limits) +
             ")";
    return false;
  }
  Extraction x{contents, &folder, "", 0};
  Ref<GFile> target(g_file_new_for_path(folder.c_str()));
  // Both tests are needed: a refused name only skips files, and the extraction can still report
  // success with `raw` null.
  if (!gcab_cabinet_extract_simple(cab.get(), target.get(), NameFile, &x, nullptr, &raw) || !x.error.empty()) {
    std::unique_ptr<GError, ErrorFree> e(raw);
    // The name error goes first, because `raw` may be null or tell only of a later effect.
    if (!x.error.empty()) *error = x.error;
    else if (NoSpace(raw)) *error = "no space left to extract " + path.filename().string() + " into " + folder.string();
    else *error = path.filename().string() + " is damaged: " + Message(raw);
    Discard(contents);
    return false;
  }
  // Every file came out whole.
  for (guint i = 0; i < folders->len; ++i) {
    GSList* files = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i)));
    for (GSList* f = files; f; f = f->next) {
      GCabFile* cf = GCAB_FILE(f->data);
      std::error_code ec;
      auto it = contents->find(gcab_file_get_name(cf));
      // The lookup is tested before `it` is used. A missing file makes file_size set `ec`, which
      // counts as incomplete too.
      if (it == contents->end() || fs::file_size(it->second, ec) != gcab_file_get_size(cf) || ec) {
        g_slist_free(files);
        *error = path.filename().string() + " is damaged: " + Quoted(gcab_file_get_name(cf)) + " is incomplete";
        Discard(contents);
        return false;
      }
    }
    g_slist_free(files);
  }
  return true;
}

}  // namespace selenodia::install

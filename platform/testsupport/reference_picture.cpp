// See reference_picture.h.
#include "reference_picture.h"

#include <cstdlib>
#include <system_error>

#include "selenodia/png.h"

namespace selenodia::test {

namespace fs = std::filesystem;

// Compares two decoded PNG files pixel by pixel and reports the outcome as text, empty meaning
// equal. The environment variable is read anew on each call and steers both other functions, so it
// must not change between taking a picture and comparing it.
bool UpdatingReferences() {
  const char* update = std::getenv("SELENODIA_UPDATE_REFERENCE");
  return update && std::string(update) == "1";
}

fs::path ShotPath(const fs::path& reference, const fs::path& scratch) {
  return UpdatingReferences() ? reference : scratch / reference.filename();
}

std::string DifferenceFromReference(const fs::path& taken, const fs::path& reference) {
  if (UpdatingReferences()) return "";
  png::Image want, got;
  std::string error;
  if (!png::Read(reference, &want, &error)) return reference.filename().string() + ": " + error;
  if (!png::Read(taken, &got, &error)) return taken.string() + ": " + error;
  const std::string name = reference.filename().string();
  // Equal sizes and formats let one index serve both pixel arrays below.
  if (got.width != want.width || got.height != want.height || got.format != want.format)
    return name + ": " + std::to_string(got.width) + "x" + std::to_string(got.height) + " taken, " +
           std::to_string(want.width) + "x" + std::to_string(want.height) + " in the reference";
  const size_t step = got.format == png::Format::Grey ? 1 : 4;
  // Grey has one byte a pixel, the other case four with the last skipped; a pixel counts once
  // however many of its channels differ.
  const size_t channels = step == 1 ? 1 : 3;
  size_t differing = 0;
  for (size_t i = 0; i + step <= got.pixels.size(); i += step) {
    bool same = true;
    for (size_t c = 0; c < channels; ++c) same = same && got.pixels[i + c] == want.pixels[i + c];
    differing += !same;
  }
  if (!differing) return "";
  const fs::path kept = fs::temp_directory_path() / ("actual-" + name);
  std::error_code ec;
  // The error code overload keeps a failed copy from throwing.
  fs::copy_file(taken, kept, fs::copy_options::overwrite_existing, ec);
  return name + ": " + std::to_string(differing) + " pixels differ; the picture taken is at " + kept.string();
}

}  // namespace selenodia::test

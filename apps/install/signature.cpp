// signature.cpp: the check of a package's Authenticode signature (see
// signature.h). An intact signature that the store does not vouch for is
// told from a broken one by verifying the Cabinet once more against the
// certificates the signature itself carries.
#include "signature.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace selenodia::install {

namespace {

/* Runs a host tool with its output discarded; its exit status, -1 when it
 * could not run or did not exit. */
int RunTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t Le(std::string_view s, size_t at, size_t bytes) {
  uint32_t v = 0;
  for (size_t i = bytes; i-- > 0;) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

/* The PEM files of the store, one after another in `bundle`; false when
 * the store holds none. */
bool Bundle(const fs::path& store, const fs::path& bundle) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(store, ec)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    if (ext == ".pem" && e.is_regular_file(ec)) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::ofstream out(bundle, std::ios::binary | std::ios::trunc);
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    out << in.rdbuf() << '\n';
  }
  return !files.empty() && out.good();
}

}  // namespace

bool CabinetHeadSigned(std::string_view head) {
  // CFHEADER: "MSCF", ..., flags at 30; with cfhdrRESERVE_PRESENT the
  // reserve sizes at 36 and the header's reserved bytes from 40: signing
  // puts there a marker (0x00100000), the signature's offset and length.
  constexpr uint32_t kReservePresent = 0x0004;
  if (head.size() < 52 || head.substr(0, 4) != "MSCF") return false;
  if (!(Le(head, 30, 2) & kReservePresent) || Le(head, 36, 2) < 12) return false;
  return Le(head, 40, 4) == 0x00100000 && Le(head, 48, 4) != 0;
}

Publisher CheckSignature(const fs::path& cab, const fs::path& store, const fs::path& scratch, std::string* error) {
  std::ifstream in(cab, std::ios::binary);
  std::string head(52, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  if (!CabinetHeadSigned(head)) return Publisher::kUnsigned;

  const std::string name = cab.filename().string();
  bool ran = true;  // every tool could run
  auto run = [&](const std::vector<std::string>& args) {
    int rc = RunTool(args);
    ran = ran && rc >= 0;
    return rc == 0;
  };
  auto verifies = [&](const fs::path& trusted) {
    // Certificate revocation lists are not fetched: the device is offline.
    return run({"osslsigncode", "verify", "-ignore-crl", "-CAfile", trusted.string(), "-in", cab.string()});
  };
  fs::path trusted = scratch / "trusted.pem";
  if (Bundle(store, trusted) && verifies(trusted)) return Publisher::kTrusted;
  // Not vouched for: intact if it verifies against its own certificates.
  fs::path signature = scratch / "signature.pem", signer = scratch / "signer.pem";
  bool intact = ran &&
                run({"osslsigncode", "extract-signature", "-pem", "-in", cab.string(), "-out", signature.string()}) &&
                run({"openssl", "pkcs7", "-in", signature.string(), "-print_certs", "-out", signer.string()}) &&
                verifies(signer);
  if (intact) return Publisher::kUnknown;
  *error = ran ? "the signature of " + name + " does not verify: the Cabinet was changed after it was signed"
               : "cannot check the signature of " + name + ": osslsigncode or openssl does not run";
  return Publisher::kBroken;
}

bool IsCertificate(const fs::path& pem) {
  return RunTool({"openssl", "x509", "-in", pem.string(), "-noout"}) == 0;
}

}  // namespace selenodia::install

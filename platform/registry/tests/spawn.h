// Starting a second process on the test's device, for the registry's
// multi-process tests. Test code only.
#ifndef SELENODIA_REGISTRY_TESTS_SPAWN_H
#define SELENODIA_REGISTRY_TESTS_SPAWN_H

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace selenodia::test {

struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of the child's stdout, when captured
};

// Starts `args` (args[0] is the program's path) with SELENODIA_DEVICE set to
// `device`; with `capture`, its stdout comes back through Child::out.
inline Child Spawn(const std::vector<std::string>& args, const std::filesystem::path& device, bool capture = false) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SELENODIA_DEVICE=", 17) != 0) env.emplace_back(*e);
  env.push_back("SELENODIA_DEVICE=" + device.string());
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2] = {-1, -1};
  if (capture) {
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
  }
  Child child;
  if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (capture) {
    close(fds[1]);
    child.out = fds[0];
  }
  return child;
}

// Waits for the child; its exit status, or -1 when it did not exit normally.
inline int Wait(const Child& child) {
  int status = 0;
  if (waitpid(child.pid, &status, 0) != child.pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program to its end; its exit status.
inline int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& device) {
  Child c = Spawn(args, device);
  return c.pid < 0 ? -1 : Wait(c);
}

}  // namespace selenodia::test

#endif

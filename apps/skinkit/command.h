// selenodia-skinkit is a set of subcommands, each in its own source file.
// A subcommand registers itself with a static SkinkitCommand object:
//
//   static const SkinkitCommand check{"check", "[SKIN.skn] [--json]",
//                                     "show every key's effective value", RunCheck};
//
// Run() gets the arguments after the subcommand's name (argv[0] is the
// subcommand) with the common device options already applied, and answers
// the exit code: 0 success, 1 the input was refused, 2 bad arguments.
#ifndef SELENODIA_SKINKIT_COMMAND_H
#define SELENODIA_SKINKIT_COMMAND_H

struct SkinkitCommand {
  using Run = int (*)(int argc, char** argv);
  SkinkitCommand(const char* name, const char* usage, const char* summary, Run run);
  const char* name;
  const char* usage;
  const char* summary;
  Run run;
};

#endif

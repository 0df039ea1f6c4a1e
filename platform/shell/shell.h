/*
 * shell/shell.h: what the rest of the platform may call in the shell
 * (platform/shell), for automation: the tap-and-hold time, the input
 * panel's state, and the record of every program start.
 */
#ifndef SELENODIA_SHELL_SHELL_H
#define SELENODIA_SHELL_SHELL_H

#include <vector>

#include "selenodia/programs.h"

namespace selenodia::shell {

/* The device's tap-and-hold time in milliseconds. */
long long HoldTimeMs();

/* Whether the input panel is shown, and how often it appeared or went. */
bool InputPanelShown();
unsigned InputPanelChanges();

/* Every start made through ShellExecuteEx, in order. */
std::vector<programs::StartRecord> StartRecords();
/* Waits until every host program started from this process has ended. */
void WaitForStartedPrograms();
/* Forgets the start records. */
void ClearStartRecords();

}  // namespace selenodia::shell

#endif

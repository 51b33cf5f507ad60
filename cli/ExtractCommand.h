// tessel-cli extract: the dialog's Extract command without the dialog. The same checks in the
// same order, the same conversions and naming, the engine run on a worker thread while this
// thread shows the progress, and the same outcome lines in the log.
#pragma once

#include "Arguments.h"

#include <cstdio>
#include <string>

// Exit status when the log file cannot be created or written (sysexits' EX_CANTCREAT and
// EX_IOERR); the grid's own outcome keeps its result code.
inline constexpr int kLogNotCreated = 73;
inline constexpr int kLogNotWritten = 74;
// Exit status when no worker thread could be started (EX_OSERR); nothing was written.
inline constexpr int kNoWorker = 71;

// Runs the extraction; the outcome of a successful run goes to out, every failure's message
// (refusals, a failed run's outcome lines), warnings and the progress to err. Returns the exit
// status: the result code, kUsageError, or a log status above.
int runExtract(const CliCommand& command, std::FILE* out, std::FILE* err);

// The address shown in the obsolete-layout warning: $TESSEL_OBSOLETE_URL when set and not
// empty, else the default page.
std::string agenciesAddress();

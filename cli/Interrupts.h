// A signal that ends tessel-cli during an extraction (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// SIGALRM, SIGUSR1, SIGXCPU and every other one that ends a process and can be caught): the
// temporary files of the new grid and of the log are removed before the program ends as the
// signal would have ended it, so an interrupted run leaves nothing beside an earlier file of
// either name. A file-size limit (SIGXFSZ) is not a signal's end here: the write that passes
// it fails, and the run ends as any failed write does. kill -9 cannot be caught; it leaves at
// most the dot-named temporary file, which the next run to that name removes.
#pragma once

// Installs the handlers and tells the engine where to report its temporary files. Once per
// process, before the first extraction.
void removeTemporaryFileOnInterrupt();

// A temporary file of the command's own (a copy of the standard input) removed on such a
// signal as well; path nullptr forgets owner's file. Call removeTemporaryFileOnInterrupt first.
void noteRemovalOnInterrupt(const void* owner, const char* path);

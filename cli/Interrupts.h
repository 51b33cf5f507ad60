// Ctrl-C, SIGTERM (and SIGHUP) during an extraction: the new grid's temporary file is removed
// before the program ends as the signal would have ended it, so an interrupted run leaves
// nothing beside an earlier file of the new grid's name. kill -9 cannot be caught; it leaves
// at most the temporary file, whose dot-name no one takes for a grid.
#pragma once

// Installs the handlers and tells the engine where to report its temporary file. Once per
// process, before the first extraction.
void removeTemporaryFileOnInterrupt();

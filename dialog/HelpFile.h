// Where the dialog's help page lies, always found from the program's own folder: under the
// prefix's share/tessel/help when installed, else in the folder "help" beside the program
// (the build tree).
#pragma once

#include <QString>
#include <QStringList>

// The places searched, in order.
QStringList helpFileLocations();
// The first of them that exists, or empty text.
QString findHelpFile();

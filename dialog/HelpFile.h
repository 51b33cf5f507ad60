// Where the dialog's help page lies: in the folder "help" beside the program (as installed,
// and in the build tree), else in the source tree the program was built from.
#pragma once

#include <QString>
#include <QStringList>

// The places searched, in order.
QStringList helpFileLocations();
// The first of them that exists, or empty text.
QString findHelpFile();

// tessel-dialog-rc: writes template 102 as the Win32 dialog's resource script on stdout.
#include "DialogResource.h"

#include <cstdio>

int main() {
    const std::string script = dialogResourceScript();
    return std::fwrite(script.data(), 1, script.size(), stdout) == script.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 74;
}

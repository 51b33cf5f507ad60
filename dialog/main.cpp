// tessel: the NTv2 Tessel dialog. It takes no command-line arguments.
#include "MainApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    theApp.InitInstance();
    return 0;
}

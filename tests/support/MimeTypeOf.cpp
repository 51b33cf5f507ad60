// Prints the MIME type Qt's database gives each file, as the dialog's desktop sees it:
//   tessel-mimetype-of [--content] FILE...
// --content decides by the bytes alone (QMimeDatabase::MatchContent), not by name then bytes.
#include <QCoreApplication>
#include <QMimeDatabase>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QMimeDatabase database;
    QMimeDatabase::MatchMode mode = QMimeDatabase::MatchDefault;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--content") == 0) {
        mode = QMimeDatabase::MatchContent;
        first = 2;
    }
    for (int i = first; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        std::printf("%s\n", qPrintable(database.mimeTypeForFile(path, mode).name()));
    }
    return 0;
}

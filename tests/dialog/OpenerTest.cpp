// The desktop opener's outcome as the program's services see it: xdg-open, found on PATH,
// is taken at its exit status, since it fails quietly when no program takes the file.
#include "QtServices.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class OpenerTest : public QObject {
    Q_OBJECT

    QByteArray m_path;

private slots:
    void initTestCase() { m_path = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", m_path); }

    void exitStatusDecides_data() {
        QTest::addColumn<QString>("script"); // empty: no xdg-open at all
        QTest::addColumn<bool>("opened");
        QTest::newRow("a program took the file") << "exit 0" << true;
        QTest::newRow("no program for the type") << "exit 3" << false;
        QTest::newRow("no desktop to ask") << "exit 4" << false;
        QTest::newRow("no opener installed") << "" << false;
    }
    void exitStatusDecides() {
        QFETCH(QString, script);
        QFETCH(bool, opened);
        const QString bin = QStringLiteral(TESSEL_TEST_TMP "/bin");
        QDir(bin).removeRecursively();
        QVERIFY(QDir().mkpath(bin));
        const QString file = QStringLiteral(TESSEL_TEST_TMP "/Tessel.log");
        QFile log(file);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        if (!script.isEmpty()) {
            QFile opener(bin + "/xdg-open");
            QVERIFY(opener.open(QIODevice::WriteOnly));
            opener.write(("#!/bin/sh\n" + script + "\n").toUtf8());
            opener.close();
            QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        qputenv("PATH", QFile::encodeName(bin));
        CQtServices services;
        QCOMPARE(services.OpenWithDefaultProgram(file), opened);
    }
};

QTEST_MAIN(OpenerTest)
#include "OpenerTest.moc"

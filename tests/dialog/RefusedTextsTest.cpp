// The dialog refuses every text of the table tessel-cli's tests refuse too: typed into the
// edits, Extract clicked, a box names the field with the text and explains the form, the
// focus goes back to that edit, nothing is written and the grid keeps its bytes.
#include "DialogDriver.h"

#include "RefusedTexts.h"

// Drives the dialog through one data-driven test. The data slot turns the shared table into rows,
// and the test slot types a row's texts, clicks Extract and checks what follows.
// RequestField::None marks a row as accepted and decides which checks apply. The dialog, its
// scripted services and its paths are reached through the inherited m_ui. The metatype lets
// RequestField be a column of the test data.
Q_DECLARE_METATYPE(RequestField)

namespace {
QByteArray fileBytes(const QString& path) {
    // A file that cannot be opened gives the same empty array as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class RefusedTextsTest : public CNestedGridSuite {
    Q_OBJECT

private slots:
    void refusedWithTheFieldNamed_data() {
        QTest::addColumn<bool>("limitsMode");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<RequestField>("field");
        QTest::addColumn<QString>("refused");
        for (const RefusedTextCase& c : refusedTextCases())
            QTest::newRow(c.name) << c.limitsMode
                                  << QStringList{c.texts[0], c.texts[1], c.texts[2], c.texts[3]}
                                  << c.field << QString::fromUtf8(c.refused);
        // The well-formed texts of the table, for contrast: they extract.
        const auto& l = kGoodLimits;
        // The refused column stays empty here because the test returns before it reads it.
        QTest::newRow("well-formed limits")
            << true << QStringList{l[0], l[1], l[2], l[3]} << RequestField::None << "";
        const auto& p = kGoodLocation;
        QTest::newRow("well-formed location")
            << false << QStringList{p[0], p[1], p[2], p[3]} << RequestField::None << "";
    }
    void refusedWithTheFieldNamed() {
        QFETCH(bool, limitsMode);
        QFETCH(QStringList, texts);
        QFETCH(RequestField, field);
        QFETCH(QString, refused);
        CMainDlg& d = *m_ui->dialog;
        const QString newFile = m_ui->path("new.gsb");
        d.Edit(kIdNewFile)->setText(newFile);
        if (limitsMode) {
            m_ui->typeLimits(texts[0], texts[1], texts[2], texts[3]);
        } else {
            // Location mode has three edits, so the fourth text of a row is not typed.
            m_ui->chooseLocationMode();
            m_ui->type(kIdLocationLat, texts[0]);
            m_ui->type(kIdLocationLong, texts[1]);
            m_ui->type(kIdRadius, texts[2]);
        }
        // Read before the click, so that the comparison at the end covers whatever Extract does.
        const QByteArray gridBefore = fileBytes(m_ui->gridPath());

        QTest::mouseClick(d.Button(kIdExtract), Qt::LeftButton);

        // QCOMPARE leaves the slot on failure, so boxes[0] below is reached only when the box
        // exists.
        QCOMPARE(m_ui->services.boxes.size(), 1);
        const CScriptedServices::Box& box = m_ui->services.boxes[0];
        // Accepted rows end here, so fieldLabel and editOfField below are not asked about None.
        if (field == RequestField::None) {
            QCOMPARE(box.caption, QStringLiteral("NTv2 Tessel"));
            QVERIFY(QFile::exists(newFile));
            return;
        }
        QCOMPARE(box.caption, QStringLiteral("Grid Limit Error"));
        QCOMPARE(box.icon, CDialogServices::Icon::Exclamation);
        // The text is quoted back as typed: for a refused abc the box must start with the field's
        // label, then a colon, a space and "abc" in quotes.
        QVERIFY2(box.text.startsWith(QString::fromUtf8(fieldLabel(field)) + ": \"" + refused +
                                     "\""),
                 qPrintable(box.text));
        // An angle is packed as degrees, a point, two digits of minutes and two of seconds, so
        // 27.3015 splits into 27, 30 and 15. The radius is a length, and its box has to name the
        // unit instead.
        QVERIFY2(box.text.contains(field == RequestField::Radius
                                       ? QStringLiteral("metres")
                                       : QStringLiteral("27.3015 is 27\u00B0 30' 15\"")),
                 qPrintable(box.text));
        // focusWidget gives the dialog's own focus child, even while its window is not the active
        // one.
        QCOMPARE(d.focusWidget(), d.Control(editOfField(field)));
        QVERIFY(!QFile::exists(newFile));
        QCOMPARE(fileBytes(m_ui->gridPath()), gridBefore);
        QVERIFY(!m_ui->logText().contains("Beginning new Extraction."));
    }
};

QTEST_MAIN(RefusedTextsTest)
#include "RefusedTextsTest.moc"

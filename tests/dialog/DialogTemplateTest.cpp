// The dialog built from template 102: every control with its kind, text, place and styles,
// laid out at the default font so that nothing is clipped or overlaps.
#include "DialogTemplate.h"
#include "MainDlg.h"
#include "ScriptedServices.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(const ControlTemplate*)

namespace {
QString rowName(const ControlTemplate& row) {
    return QStringLiteral("%1 %2 @%3,%4")
        .arg(row.id)
        .arg(QString::fromUtf8(row.text))
        .arg(row.x)
        .arg(row.y);
}

// Windows' base units of a font: the average width of the 52 letters, and the height.
QSize windowsBaseUnits(const QFont& font) {
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

// Dialog units to pixels with the dialog's base units.
struct Units {
    double baseX;
    double baseY;
    explicit Units(const CMainDlg& dialog)
        : baseX(dialog.DialogBaseUnits().width()), baseY(dialog.DialogBaseUnits().height()) {}
    int x(int du) const { return qRound(du * baseX / 4.0); }
    int y(int du) const { return qRound(du * baseY / 8.0); }
};

QString withoutMnemonic(QString text) {
    return text.remove(QLatin1Char('&'));
}
} // namespace

class DialogTemplateTest : public QObject {
    Q_OBJECT

    CScriptedServices m_services;
    std::unique_ptr<CMainDlg> m_dialog;
    const QFont m_defaultFont = QApplication::font();

    void rows() {
        QTest::addColumn<const ControlTemplate*>("row");
        for (const ControlTemplate& row : dialogTemplate())
            QTest::newRow(qPrintable(rowName(row))) << &row;
    }
    // Rows for every control, once at the default font and once at a large one.
    void rowsAtFonts() {
        QTest::addColumn<const ControlTemplate*>("row");
        QTest::addColumn<int>("pointSize"); // 0: the default font
        for (int size : {0, 16})
            for (const ControlTemplate& row : dialogTemplate())
                QTest::newRow(qPrintable(rowName(row) + (size ? QStringLiteral(" %1pt").arg(size)
                                                              : QString())))
                    << &row << size;
    }
    // Builds the dialog again at another application font.
    void useFont(int pointSize) {
        if (pointSize == 0)
            return;
        QFont large = m_defaultFont;
        large.setPointSize(pointSize);
        QApplication::setFont(large); // until cleanup()
        m_dialog = std::make_unique<CMainDlg>(m_services, nullptr, QString());
        m_dialog->OnInitDialog();
        QCOMPARE(m_dialog->font().pointSize(), pointSize);
        QVERIFY(m_dialog->width() > 600);
    }
    QWidget* widgetOf(const ControlTemplate& row) const {
        if (row.id != kIdNone)
            return m_dialog->Control(row.id);
        // Unnamed labels: found by their place.
        for (QLabel* label : m_dialog->findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(row.text) &&
                label->x() == Units(*m_dialog).x(row.x) && label->y() == Units(*m_dialog).y(row.y))
                return label;
        return nullptr;
    }

private slots:
    void init() {
        m_services = CScriptedServices();
        m_services.setSetting(kDefaultGridKey, kDefaultGridValue,
                              QStringLiteral("no_grid_specified"));
        m_dialog = std::make_unique<CMainDlg>(m_services, nullptr, QString());
        m_dialog->OnInitDialog();
    }
    void cleanup() {
        m_dialog.reset();
        QApplication::setFont(m_defaultFont);
    }

    void captionAndSize() {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("NTv2 Tessel"));
        Units units(*m_dialog);
        QCOMPARE(m_dialog->size(), QSize(units.x(221), units.y(276)));
        // Windows' rule over the dialog font, grown where the template's texts need it.
        QSize windows = windowsBaseUnits(m_dialog->font());
        QVERIFY(units.baseX >= windows.width() && units.baseX < windows.width() * 1.5);
        QVERIFY(units.baseY >= windows.height() && units.baseY < windows.height() * 1.5);
        QVERIFY(!m_dialog->windowIcon().isNull());
        QVERIFY(m_dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(m_dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize()); // no resizing
    }

    void controls_data() { rows(); }
    void controls() {
        QFETCH(const ControlTemplate*, row);
        QWidget* widget = widgetOf(*row);
        QVERIFY(widget);
        const QString text = QString::fromUtf8(row->text);
        Units units(*m_dialog);
        QCOMPARE(widget->x(), units.x(row->x));
        QCOMPARE(widget->y(), units.y(row->y));
        QCOMPARE(widget->width(), units.x(row->x + row->width) - units.x(row->x));

        const bool tabStop = widget->focusPolicy() == Qt::StrongFocus;
        switch (row->kind) {
        case ControlKind::GroupBox:
            QCOMPARE(qobject_cast<QGroupBox*>(widget)->title(), text);
            QCOMPARE(widget->height(), units.y(row->y + row->height) - units.y(row->y));
            QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
            break;
        case ControlKind::Label:
            QCOMPARE(qobject_cast<QLabel*>(widget)->text(), text);
            QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
            break;
        case ControlKind::Edit: {
            auto* edit = qobject_cast<QLineEdit*>(widget);
            QVERIFY(edit);
            QVERIFY(edit->text().isEmpty());
            QCOMPARE(edit->isReadOnly(), bool(row->styles & kStyleReadOnly));
            QCOMPARE(tabStop, !(row->styles & kStyleReadOnly));
            QCOMPARE(bool(edit->alignment() & Qt::AlignRight), row->id == kIdSubGridCount);
            QVERIFY(edit->hasFrame());
            break;
        }
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            auto* button = qobject_cast<QPushButton*>(widget);
            QVERIFY(button);
            QCOMPARE(button->text(), text);
            QCOMPARE(button->isDefault(), row->id == kIdExtract);
            QVERIFY(tabStop);
            break;
        }
        case ControlKind::Radio:
            QCOMPARE(qobject_cast<QRadioButton*>(widget)->text(), text);
            // Reached with Tab and by its own mnemonic, as every other command.
            QVERIFY(tabStop);
            QVERIFY(text.contains(QLatin1Char('&')));
            break;
        case ControlKind::Combo: {
            auto* combo = qobject_cast<QComboBox*>(widget);
            QVERIFY(combo);
            QVERIFY(!combo->isEditable()); // a drop-down list
            QVERIFY(tabStop);
            break;
        }
        }
    }

    // At any font every text fits its control and every edit shows a whole line.
    void textsFit_data() { rowsAtFonts(); }
    void textsFit() {
        QFETCH(const ControlTemplate*, row);
        QFETCH(int, pointSize);
        useFont(pointSize);
        QWidget* widget = widgetOf(*row);
        QVERIFY(widget);
        const QString text = withoutMnemonic(QString::fromUtf8(row->text));
        QFontMetrics metrics(widget->font());
        switch (row->kind) {
        case ControlKind::Label:
            QVERIFY2(metrics.horizontalAdvance(text) <= widget->width(), qPrintable(text));
            QVERIFY(metrics.height() <= widget->height());
            break;
        case ControlKind::GroupBox:
            QVERIFY(widget->minimumSizeHint().width() <= widget->width());
            break;
        case ControlKind::Radio: {
            QVERIFY2(widget->sizeHint().width() <= widget->width(), qPrintable(text));
            int indicator = widget->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight);
            QVERIFY(qMax(metrics.height(), indicator) <= widget->height());
            break;
        }
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            int margin = widget->style()->pixelMetric(QStyle::PM_ButtonMargin);
            QVERIFY(metrics.horizontalAdvance(text) + 2 * margin <= widget->width());
            QVERIFY(metrics.height() + margin <= widget->height());
            break;
        }
        case ControlKind::Edit:
            QVERIFY2(widget->minimumSizeHint().height() <= widget->height(),
                     qPrintable(QStringLiteral("%1 < %2")
                                    .arg(widget->height())
                                    .arg(widget->minimumSizeHint().height())));
            break;
        case ControlKind::Combo:
            QCOMPARE(widget->height(), widget->sizeHint().height());
            break;
        }
    }

    // Without grid, in either limits mode, no two shown controls overlap and each lies inside
    // the dialog and inside the group boxes whose frame holds its place.
    void noOverlap_data() {
        QTest::addColumn<bool>("locationMode");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("N, S, E, W limits") << false << 0;
        QTest::newRow("location and radius") << true << 0;
        QTest::newRow("N, S, E, W limits 16pt") << false << 16;
        QTest::newRow("location and radius 16pt") << true << 16;
    }
    void noOverlap() {
        QFETCH(bool, locationMode);
        QFETCH(int, pointSize);
        useFont(pointSize);
        if (locationMode) {
            m_dialog->Radio(kIdLocationRadio)->setChecked(true);
            m_dialog->OnLimitsMode();
        }
        QList<QWidget*> shown;
        QList<QGroupBox*> groups;
        for (const ControlTemplate& row : dialogTemplate()) {
            QWidget* widget = widgetOf(row);
            QVERIFY(widget);
            if (!widget->isVisibleTo(m_dialog.get()))
                continue;
            QVERIFY2(m_dialog->rect().contains(widget->geometry()), qPrintable(rowName(row)));
            if (auto* group = qobject_cast<QGroupBox*>(widget))
                groups << group;
            else
                shown << widget;
        }
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                         qPrintable(shown[i]->objectName() + QStringLiteral(" / ") +
                                    shown[j]->objectName()));
        for (QWidget* widget : shown)
            for (QGroupBox* group : groups)
                if (group->geometry().contains(widget->geometry().topLeft()))
                    QVERIFY2(
                        group->geometry().contains(widget->geometry()),
                        qPrintable(widget->objectName() + QStringLiteral(" in ") + group->title()));
    }

    // Every mnemonic of the dialog is its own letter, so Alt and a letter reach one control.
    void mnemonicsDiffer() {
        QSet<QChar> letters;
        for (const ControlTemplate& row : dialogTemplate()) {
            const QString text = QString::fromUtf8(row.text);
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            if (at < 0 || at + 1 >= text.size())
                continue;
            const QChar letter = text[at + 1].toLower();
            QVERIFY2(!letters.contains(letter), row.text);
            letters.insert(letter);
        }
        QVERIFY(!letters.contains(QLatin1Char('v'))); // the preview's "Pre&view"
    }

    // A count of 100,000 sub-grids shows whole in "No. Sub-Grids": the font shrinks as the
    // angle displays' does, instead of the field cutting the leading digit.
    void longSubGridCountShowsWhole() {
        m_dialog->OnInitDialog();
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        QLineEdit* count = m_dialog->Edit(kIdSubGridCount);
        m_dialog->Model().TextChanged(kIdSubGridCount, "100000");
        m_dialog->Paint();
        QCOMPARE(count->text(), QStringLiteral("100000"));
        const int room = count->contentsRect().width() - count->textMargins().left() -
                         count->textMargins().right() - 4; // QLineEdit's own margin, 2 a side
        QVERIFY2(QFontMetrics(count->font()).horizontalAdvance(count->text()) <= room,
                 qPrintable(QString::number(room)));
    }

    // Tab moves through the tab stops in template order.
    void tabOrder() {
        QList<QWidget*> stops;
        for (const ControlTemplate& row : dialogTemplate())
            if (row.styles & kStyleTabStop)
                stops << m_dialog->Control(row.id);
        QCOMPARE(stops.size(), 17); // the two radio buttons included
        for (int i = 0; i + 1 < stops.size(); ++i) {
            QWidget* next = stops[i]->nextInFocusChain();
            while (next->focusPolicy() != Qt::StrongFocus)
                next = next->nextInFocusChain();
            QCOMPARE(next->objectName(), stops[i + 1]->objectName());
        }
    }

    void stringTable() {
        QCOMPARE(QString::fromStdString(stringResource(kIdBrowse)), QStringLiteral("Opens an existing distortion grid"));
        QCOMPARE(QString::fromStdString(stringResource(kIdRadius)),
                 QStringLiteral("Distance from known location to limits of new grid"));
        QCOMPARE(QString::fromStdString(stringResource(kStringStatusPane0)), QString(17, QLatin1Char(' ')));
        QCOMPARE(QString::fromStdString(stringResource(kStringStatusPane1)), QString(7, QLatin1Char(' ')));
        for (int id : kToolTipControls)
            QVERIFY2(!QString::fromStdString(stringResource(id)).trimmed().isEmpty(), qPrintable(QString::number(id)));
        QVERIFY(stringResource(kIdExit).empty());
        QVERIFY(stringResource(kIdHelp).empty());
    }
};

QTEST_MAIN(DialogTemplateTest)
#include "DialogTemplateTest.moc"

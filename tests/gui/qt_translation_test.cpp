// Qt's own buttons speak German, also when the environment says LANG=C.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "qt_translation.h"

class QtTranslationTest : public QObject {
    Q_OBJECT
private slots:
    void StandardButtonsAreGerman() {
        QVERIFY(stellpult::LoadQtTranslation(*QCoreApplication::instance()));
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Save)->text(), QStringLiteral("Speichern"));
        QCOMPARE(box.button(QMessageBox::Discard)->text(), QStringLiteral("Verwerfen"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    }
};

QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"

// A second copy, as a real second process, only says so and ends.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "gui_test_support.h"

using stellpult::testing::kTestLayout;
using stellpult::testing::WriteFile;

class SecondCopyTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartOnlyShowsTheMessage() {
        const QString program = QString::fromLocal8Bit(qgetenv("STELLPULT_PROGRAM"));
        if (program.isEmpty()) QSKIP("STELLPULT_PROGRAM not set");
        QTemporaryDir runtime, work;
        WriteFile(work.filePath(QStringLiteral("anlage.txt")), kTestLayout);
        WriteFile(work.filePath(QStringLiteral("paramet.txt")), " 0 \r\nanlage.txt\r\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("STELLPULT_DELAY_US"), QStringLiteral("0"));

        QProcess first, second;
        env.insert(QStringLiteral("STELLPULT_COM1"),
                   QStringLiteral("sim:") + work.filePath(QStringLiteral("erste.log")));
        first.setProcessEnvironment(env);
        first.setWorkingDirectory(work.path());
        first.start(program, {});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(work.filePath(QStringLiteral("erste.log"))), 10000);

        env.insert(QStringLiteral("STELLPULT_COM1"),
                   QStringLiteral("sim:") + work.filePath(QStringLiteral("zweite.log")));
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(work.path());
        second.start(program, {});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).contains(" wurde bereits gestartet "), 10000);
        QVERIFY(!QFile::exists(work.filePath(QStringLiteral("zweite.log"))));  // no port opened
        second.kill();
        second.waitForFinished();

        // The plan editor alone runs beside the panel: no lock, no port.
        QProcess editor;
        editor.setProcessEnvironment(env);
        editor.setWorkingDirectory(work.path());
        editor.start(program, {QStringLiteral("--bearbeiten"), QStringLiteral("anlage.txt")});
        QVERIFY(editor.waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(editor.state(), QProcess::Running);
        QVERIFY(!editor.readAllStandardError().contains(" wurde bereits gestartet "));
        QVERIFY(!QFile::exists(work.filePath(QStringLiteral("zweite.log"))));
        editor.kill();
        editor.waitForFinished();

        // SIGTERM closes the first copy the orderly way, the load's coil pulse
        // ended: the last latched image has both coil bits clear.
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QFile trace(work.filePath(QStringLiteral("erste.log")));
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = trace.readAll().trimmed().split('\n').mid(1);  // after the opening's line
        QCOMPARE(lines.first().split(' ').value(1).left(2), QByteArray("01"));
        QCOMPARE(lines.last().split(' ').value(1).left(2), QByteArray("00"));
    }
};

QTEST_MAIN(SecondCopyTest)
#include "second_copy_test.moc"

// Two termination signals against a started watch, each pair in a child
// process of its own: the pairs the watch lives through, announcing only the
// first, and those that end the process as if no one watched.
#include "signal_watch.h"

#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using morvi::shell::SignalWatch;

class SignalWatchTest : public QObject {
    Q_OBJECT
private slots:
    void pairs_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("graceMs");
        QTest::addColumn<int>("endedBy"); // 0: the process lives on
        const int ample = 60000;
        QTest::newRow("SIGTERM and SIGHUP together (systemd)") << SIGTERM << SIGHUP << ample << 0;
        QTest::newRow("Ctrl-C, then the terminal closed") << SIGINT << SIGHUP << ample << 0;
        QTest::newRow("Ctrl-C twice") << SIGINT << SIGINT << ample << SIGINT;
        QTest::newRow("SIGTERM twice") << SIGTERM << SIGTERM << ample << SIGTERM;
        QTest::newRow("another kind after the grace") << SIGTERM << SIGHUP << 0 << SIGHUP;
    }
    void pairs()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, graceMs);
        QFETCH(int, endedBy);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            SignalWatch watch({SIGINT, SIGTERM, SIGHUP}, graceMs);
            watch.start();
            ::raise(first);
            ::raise(second);
            // The signals the watch announced; the event loop never ran, so all wait in the socket.
            ::_exit(watch.stop());
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        if (endedBy != 0) {
            QVERIFY2(WIFSIGNALED(status), "the process lived on");
            QCOMPARE(WTERMSIG(status), endedBy);
            return;
        }
        QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("ended by signal %1").arg(WTERMSIG(status))));
        QCOMPARE(WEXITSTATUS(status), first);
    }
};

QTEST_GUILESS_MAIN(SignalWatchTest)
#include "test_signal_watch.moc"

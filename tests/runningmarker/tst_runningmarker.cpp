// The running mark is one file for every user of the machine: each user's copy holds it.
#include "ModesHold.h"
#include "RunningMarker.h"
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

class TestRunningMarker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void othersCanOpenWhatACopyMade();
    void heldWhenAnotherUsersMarkIsReadOnly();

private:
    QTemporaryDir m_dir;
};

void TestRunningMarker::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    QCOMPARE(QFile::decodeName(CRunningMarker::Path()), m_dir.filePath(QStringLiteral("KavoVexa-Installer.lock")));
}

void TestRunningMarker::init()
{
    QFile::remove(QFile::decodeName(CRunningMarker::Path()));
}

// A user whose umask keeps everything private still makes a mark the next user can open.
void TestRunningMarker::othersCanOpenWhatACopyMade()
{
    const mode_t oldMask = ::umask(077);
    {
        CRunningMarker marker;
        QVERIFY(marker.IsHeld());
    }
    ::umask(oldMask);
    struct stat info;
    QCOMPARE(::stat(CRunningMarker::Path(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0644));
}

// The mark another user made can be read but not written: it is held all the same.
void TestRunningMarker::heldWhenAnotherUsersMarkIsReadOnly()
{
    {
        QFile file(QFile::decodeName(CRunningMarker::Path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::setPermissions(QFile::decodeName(CRunningMarker::Path()),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ModesHold::CInThisThread modesHold;
    CRunningMarker marker;
    QVERIFY(marker.IsHeld());
}

QTEST_GUILESS_MAIN(TestRunningMarker)
#include "tst_runningmarker.moc"

// Sounds played just before the program ends: no load is left in Qt's cache thread, where
// it would never be freed. The suite's leak check at its end tells; without the wait at the
// end, some runs in a few leak (run it many times side by side to see).
#include "CSound.h"
#include "CTestEnvironment.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_sound : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

private slots:
    // Each a file of its own, so each is loaded; each goes at once, as at the end of a pass,
    // and the program ends as its main loop ends it.
    void playedJustBeforeTheEnd()
    {
        const QString sShipped = QDir::current().absoluteFilePath(QStringLiteral("Template/Vivid/soundim.wav"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (int i = 0; i < 6; ++i) {
            const QString sFile = dir.filePath(QStringLiteral("sound %1 \u00e9.wav").arg(i));
            QVERIFY(QFile::copy(sShipped, sFile));
            CSound* pSound = new CSound(sFile);
            pSound->Play();
            QCOMPARE(pSound->source(), QUrl::fromLocalFile(sFile));
            QCOMPARE(pSound->status(), QSoundEffect::Loading);
            delete pSound;
        }
        CSound::FinishLoads();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(tst_sound)
#include "tst_sound.moc"

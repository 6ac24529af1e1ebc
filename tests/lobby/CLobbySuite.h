#pragma once
// The life of a lobby suite: the suite's user and clock once, a fresh service holding the
// suite's world before each test, no box or lobby window left after it. A suite that needs
// more declares its own slot of the same name and calls the step it keeps.
#include "CClock.h"
#include "CGUI.h"
#include "CTestEnvironment.h"
#include "LobbyTestWorld.h"
#include "TestBoxes.h"
#include <QObject>
#include <QTest>

class CLobbySuite : public QObject {
    Q_OBJECT
public:
    explicit CLobbySuite(const QString& sWorld) : m_sWorld(sWorld) {}

protected:
    CTestEnvironment m_env;

    // No settings left from the test before, and the suite's world on a fresh service.
    void StartTest()
    {
        m_env.ClearSettings();
        QString sError;
        QVERIFY2(LobbyTest::StartWorld(m_sWorld, &sError), qPrintable(sError));
    }
    void CloseWindows()
    {
        CloseBoxes();
        LobbyTest::CloseLobbies();
    }

private slots:
    void initTestCase() { LobbyTest::StartSuite(); }
    void cleanupTestCase() { CClock::SetSource(nullptr); }
    void init() { StartTest(); }
    void cleanup()
    {
        CloseWindows();
        QVERIFY(CGUI::Instance()->GetLobbies().isEmpty());
    }

private:
    const QString m_sWorld;
};

#pragma once
// The demo game: shows who plays and where the host is, and reports a result
// when its window closes.
#include <QWidget>

class QButtonGroup;

class CDemoGame : public QWidget {
    Q_OBJECT
public:
    CDemoGame();

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void WriteResult();

    QButtonGroup* m_pOutcome;
    QString m_sPlayer;
    bool m_bWritten = false;
};

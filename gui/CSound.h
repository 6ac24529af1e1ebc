#pragma once
#include <QSoundEffect>
#include <QString>

// A sound of the program's, read from its file when it is first played: a sound never heard
// costs no loading, and no load is left running when a pass or the program ends.
class CSound : public QSoundEffect {
public:
    explicit CSound(const QString& sFile = QString(), QObject* pParent = nullptr);
    // A load still running goes on, held by the application, until it ends.
    ~CSound() override;
    void SetFile(const QString& sFile) { m_sFile = sFile; }
    QString GetFile() const { return m_sFile; }
    void Play();

    // Waits (a few seconds at most) for the loads of the sounds that went while theirs ran,
    // before the application goes: Qt's cache thread stops with the program, and what it was
    // still loading is never freed.
    static void FinishLoads();

private:
    QString m_sFile;
};

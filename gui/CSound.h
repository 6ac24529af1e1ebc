#pragma once
#include <QSoundEffect>
#include <QString>

// A sound of the program's, read from its file when it is first played: a sound never heard
// costs no loading, and no load is left running when a pass or the program ends.
class CSound : public QSoundEffect {
public:
    explicit CSound(const QString& sFile = QString(), QObject* pParent = nullptr);
    void SetFile(const QString& sFile) { m_sFile = sFile; }
    QString GetFile() const { return m_sFile; }
    void Play();

private:
    QString m_sFile;
};

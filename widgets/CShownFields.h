#pragma once
#include <QHash>
#include <QQueue>
#include <QString>

// The texts from the network whose shown form does not tell how they came. Isolating a
// field (IsolatedText) drops a stray U+2069 of its own and closes the isolates it left
// open; from the shown text alone, the program's closers cannot be told from the
// sender's own, nor a dropped mark found again. A field that holds such marks is kept
// here with the text it came as, so a copy gives that text back whole, and nothing of
// the program's. A shown field that two texts showed as is not told: a copy of it keeps
// the plain rule (the isolate around it left out). Bounded: a service that sends a
// stream of such texts pushes the oldest out.
class CShownFields {
public:
    CShownFields();
    ~CShownFields();
    CShownFields(const CShownFields&) = delete;
    CShownFields& operator=(const CShownFields&) = delete;

    // The first one made is the one the text services use, for as long as it lives.
    static CShownFields* InUse();
    void Remember(const QString& sShown, const QString& sAsItCame);
    // The text a shown field came as, when exactly one text was shown so.
    bool AsItCame(const QString& sShown, QString& sAsItCame) const;

    static constexpr qsizetype MOST_FIELDS = 4096;

private:
    // A field shown by more than one text holds a null string.
    QHash<QString, QString> m_fields;
    QQueue<QString> m_order;
    static CShownFields* s_pInUse;
};

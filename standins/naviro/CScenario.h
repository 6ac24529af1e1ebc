#pragma once
// Reads the text scenario format (see SCENARIO.md) into a world.
#include "CWorld.h"
#include <QHash>
#include <QMap>

class CScenario {
public:
    // Applies the text to a copy of the world; only a text without faults is kept.
    static bool Apply(CWorld& world, const QString& sText, const QString& sSource, QString* pError);

    // One line split into its first word, its bare words and its key=value pairs.
    struct SLine {
        QString sVerb;
        QStringList words;
        QMap<QString, QString> values;   // ordered, so faults are named the same every run
        QStringList tokens;     // every word after the verb, key=value pairs too, in order
        QString sRest;          // the raw text after the verb
        // The text as written from the token at iToken to the end of the line: its blanks,
        // line and paragraph separators kept. One token in quotes is its unquoted text.
        QString TextFrom(int iToken) const;

        QString sLine;
        QList<qsizetype> aTokenAt;  // where each token starts in sLine (a quote included)
        QList<qsizetype> aTokenEnd; // and where the blank after it stands
        qsizetype iVerbEnd = 0;
        QList<bool> aQuoted;        // whether it is written in quotes
        qsizetype iEnd = 0;         // where the line's words end (a comment is not one)
    };
    static bool Split(const QString& sLine, SLine& line, QString& sFault);
    static bool ParseInt(const QString& sText, qint64& iValue);
    // Bytes written as pairs of hex digits ("" is none); anything else is refused.
    static bool ParseHex(const QString& sText, QByteArray& aBytes);
    // Blanks, tabs and carriage returns off both ends: a text's own separators stay.
    static QString Trimmed(QStringView sText);
    // The players and lobbies that the timed commands name must be in the world (or come
    // with an earlier command); the fault names the command's source and line.
    static bool CheckTimeline(CWorld& world, QString* pError);

private:
    static bool ApplyLine(CWorld& world, const SLine& line, QString& sFault);
};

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
        QString sRest;          // the raw text after the verb
    };
    static bool Split(const QString& sLine, SLine& line, QString& sFault);
    static bool ParseInt(const QString& sText, qint64& iValue);

private:
    static bool ApplyLine(CWorld& world, const SLine& line, QString& sFault);
};

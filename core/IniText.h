#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

// The settings file's text for values that are all text, as Qt's settings reader reads it
// back (every value quoted, every key character outside letters, digits, "_", "-" and "."
// escaped); false, and nothing, when a value is of another kind.
bool IniText(const QMap<QString, QVariant>& values, QByteArray* pText);

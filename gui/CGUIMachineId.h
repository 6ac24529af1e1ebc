#pragma once
#include <QByteArray>
#include <QString>

// The current machine identifier text, handed to plug-ins by its address.
extern char* g_pMachineId;

// One storage device's part of the identifier; true when it reports a serial number.
bool QueryDriveId(int iDevice, QString& sText);
// The identifier built from the storage devices 0 to 15.
QString BuildMachineIdText();
// Stored form "[x,y]={hh,...,ssssssss}" of an identifier, and back; the text's
// characters are bytes (0 to 255). Decoding a damaged or foreign value gives "".
QString EncodeMachineId(const QString& sId);
QString DecodeMachineId(const QString& sStored);

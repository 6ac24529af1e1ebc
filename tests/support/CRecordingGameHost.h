#pragma once
// A game room as a game plug-in sees it: records every log line, chat line and
// sent message. Header-only, so a suite or harness needs nothing else of support.
#include "CPayload.h"
#include "IGameHost.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class CRecordingGameHost : public IGameHost
{
public:
    struct Sent
    {
        int32_t iType;
        QByteArray body;    // the whole body, whatever had been read of it
        bool operator==(const Sent& other) const { return iType == other.iType && body == other.body; }
    };

    void Log(const char* pszText) override { m_logs << QString::fromLocal8Bit(pszText); }
    void ShowMessage(const char* pszText) override { m_messages << QString::fromLocal8Bit(pszText); }
    void SendData(int32_t iType, CPayload* pPayload) override
    {
        // The payload goes away after this call: its bytes are copied now.
        m_sent << Sent{iType, pPayload ? QByteArray(pPayload->Data(), pPayload->Length()) : QByteArray()};
    }

    void Clear()
    {
        m_logs.clear();
        m_messages.clear();
        m_sent.clear();
    }

    QStringList m_logs;
    QStringList m_messages;
    QList<Sent> m_sent;
};

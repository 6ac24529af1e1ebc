#pragma once
// Callback recorders for the network stand-in: every callback becomes one line.
#include "FieldText.h"
#include "INetwork.h"
#include <QStringList>
#include <functional>

class CListRecorder : public ILobbyListGUI {
public:
    QStringList lines;
    QList<LobbyDescriptor> lobbies;
    std::function<void()> onEvent;
    void LobbyListEvent(int iCode) override
    {
        lines << QStringLiteral("event %1").arg(iCode);
        if (onEvent)
            onEvent();
    }
    void LobbyListError(int iCode) override { lines << QStringLiteral("error %1").arg(quint32(iCode), 8, 16, QLatin1Char('0')); }
    void FoundLobby(const LobbyDescriptor* p) override
    {
        lobbies << *p;
        lines << QStringLiteral("lobby %1/%2 %3:%4").arg(FieldText::Read(p->group), FieldText::Read(p->name),
                                                        FieldText::Read(p->host)).arg(p->port);
    }
    void News(const char* pFirst, const char* pSecond, int, const char* pBody) override
    {
        lines << QStringLiteral("news %1|%2|%3").arg(QString::fromLocal8Bit(pFirst), QString::fromLocal8Bit(pSecond),
                                                     QString::fromLocal8Bit(pBody));
    }
};

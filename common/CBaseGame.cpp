#include "CBaseGame.h"

#include "CPayload.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
const char* const kLoadedText = "Library 'euchre.so' version 1.0 loaded";
constexpr int kLogBufferSize = 512;
} // namespace

CBaseGame::~CBaseGame() = default;

bool CBaseGame::Init(IGameHost* pHost)
{
    // Everything a game does goes through the host: without one it cannot run.
    if (!pHost)
        return false;
    m_pHost = pHost;
    m_pHost->ShowMessage(kLoadedText);
    Log("%s", kLoadedText);
    return true;
}

void CBaseGame::Log(const char* pszFormat, ...)
{
    if (!m_pHost || !pszFormat)
        return;
    char szText[kLogBufferSize];
    va_list args;
    va_start(args, pszFormat);
    const int iWritten = std::vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    if (iWritten < 0)
        szText[0] = '\0';

    // The host takes one line at a time; a trailing break still gives an (empty) last line.
    char* pszLine = szText;
    while (char* pszBreak = std::strchr(pszLine, '\n')) {
        *pszBreak = '\0';
        m_pHost->Log(pszLine);
        pszLine = pszBreak + 1;
    }
    m_pHost->Log(pszLine);
}

void CBaseGame::HandleData(int32_t iType, CPayload* pPayload)
{
    if (iType != PLT_GAME_PLAYER_NAME || !pPayload)
        return;
    m_sLocalName = QString::fromLatin1(pPayload->ReadString());
    Log("Local player name = %s", m_sLocalName.toLocal8Bit().constData());
}

/*
 * Fills the launch records field by field. Each record starts zeroed, so text tails and unused
 * slots stay zero, and FillHost and FillJoin share FillPlayerTable for the player list. The host
 * address is read from a LaunchInfo within its field's bounds and checked again before it is
 * copied into a join request.
 */
#include "LaunchRequest.h"
#include "FieldText.h"
#include <cstring>

namespace LaunchRequest {

void FillPlayerTable(PlayerTable& table, const QStringList& aNames, int iLocal)
{
    std::memset(&table, 0, sizeof table);
    table.count = int32_t(qMin(aNames.size(), qsizetype(LAUNCH_MAX_PLAYERS)));
    // Position 0 stands when iLocal is -1 or past the table; for example, -1 with three names
    // gives 0.
    table.localIndex = 0;
    for (int i = 0; i < table.count; ++i) {
        FieldText::Write(table.names[i], aNames.at(i));
        if (i == iLocal)
            table.localIndex = i;
    }
}

bool ReadHostAddress(const LaunchInfo* pInfo, QByteArray& aAddress)
{
    aAddress.clear();
    if (!pInfo)
        return false;
    // Never read past the terminator, nor further than the field could hold.
    const char* pAddress = reinterpret_cast<const char*>(pInfo) + offsetof(LaunchInfo, hostAddress);
    const std::size_t n = strnlen(pAddress, LAUNCH_HOST_ADDRESS_SIZE);
    // An n equal to the field size means there is no terminator inside the field.
    if (n == 0 || n >= LAUNCH_HOST_ADDRESS_SIZE)
        return false;
    aAddress = QByteArray(pAddress, qsizetype(n));
    return true;
}

void FillHost(HostLaunchRequest& request, const QString& sPlayer, const QStringList& aNames, int iLocal)
{
    std::memset(&request, 0, sizeof request);
    FieldText::Write(request.playerName, sPlayer);
    FillPlayerTable(request.players, aNames, iLocal);
}

bool FillJoin(JoinLaunchRequest& request, const QString& sPlayer, const QByteArray& aHostAddress,
              const QStringList& aNames, int iLocal)
{
    std::memset(&request, 0, sizeof request);
    // The address needs room for its terminator and may hold no zero byte; after the memcpy, the
    // zeroed tail serves as its end.
    if (aHostAddress.isEmpty() || aHostAddress.size() >= qsizetype(sizeof request.hostAddress)
        || aHostAddress.contains('\0'))
        return false;
    FieldText::Write(request.playerName, sPlayer);
    std::memcpy(request.hostAddress, aHostAddress.constData(), std::size_t(aHostAddress.size()));
    request.zero = 0;
    FillPlayerTable(request.players, aNames, iLocal);
    return true;
}

} // namespace LaunchRequest

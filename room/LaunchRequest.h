#pragma once
// The launch requests that the game room hands to the launcher, filled byte for byte.
// Every text goes into its field bounded, cut on a character boundary and terminated.
#include "LaunchRecords.h"
#include <QByteArray>
#include <QStringList>

namespace LaunchRequest {

// aNames: the launch names in the order of the game's player list, the host first;
// iLocal: the local player's position in that list, or -1.
void FillPlayerTable(PlayerTable& table, const QStringList& aNames, int iLocal);

// The host's address of a "launch now"; false when it is empty or does not fit the join
// request's field: a cut address would send the game to somebody else.
bool ReadHostAddress(const LaunchInfo* pInfo, QByteArray& aAddress);

void FillHost(HostLaunchRequest& request, const QString& sPlayer, const QStringList& aNames, int iLocal);
// False (and the request cleared) when the address does not fit.
bool FillJoin(JoinLaunchRequest& request, const QString& sPlayer, const QByteArray& aHostAddress,
              const QStringList& aNames, int iLocal);

} // namespace LaunchRequest

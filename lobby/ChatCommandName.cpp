#include "ChatCommandName.h"

namespace {

// The name among the runs of words from iFirst, quoted or not: the longest that names a player,
// unless what follows it does not suit the command as it means it (a number where it takes
// one) and what follows a shorter one does. bNamed tells whether any run names a player.
SCommandName Best(const QStringList& aWords, int iFirst, bool bQuoted, const FnFindPlayer& fnFind,
                  const FnCommandFit& fnFit, bool& bNamed)
{
    SCommandName longest;
    int iLongestFit = 0;
    bNamed = false;
    for (int iLast = int(aWords.size()) - 1; iLast >= iFirst; --iLast) {
        QString sName = aWords.mid(iFirst, iLast - iFirst + 1).join(QLatin1Char(' '));
        if (bQuoted) {
            if (sName.size() < 2 || !sName.endsWith(QLatin1Char('"')))
                continue;
            sName = sName.mid(1, sName.size() - 2);
        }
        const int iPlayer = fnFind(sName);
        if (iPlayer == -1)
            continue;
        const int iFit = fnFit(iLast + 1);
        if (iFit >= 2)
            return SCommandName{iPlayer, iLast + 1};
        if (!bNamed) {
            bNamed = true;
            longest = SCommandName{iPlayer, iLast + 1};
            iLongestFit = iFit;
        }
    }
    return iLongestFit > 0 ? longest : SCommandName();
}

} // namespace

SCommandName ChatCommandName(const QStringList& aWords, int iFirst, const FnFindPlayer& fnFind,
                             const FnCommandFit& fnFit)
{
    const int nWords = int(aWords.size());
    if (iFirst >= nWords)
        return SCommandName{-1, iFirst};
    bool bNamed = false;
    // Quotes say where the name ends, for a name that begins another's (or holds a number).
    if (aWords.at(iFirst).startsWith(QLatin1Char('"'))) {
        const SCommandName quoted = Best(aWords, iFirst, true, fnFind, fnFit, bNamed);
        if (quoted.iPlayer != -1)
            return quoted;
        if (bNamed)
            return SCommandName{-1, nWords};
    }
    const SCommandName plain = Best(aWords, iFirst, false, fnFind, fnFit, bNamed);
    if (plain.iPlayer != -1)
        return plain;
    // A player named without what the command takes after the name: no words left for it.
    if (bNamed)
        return SCommandName{-1, nWords};
    return SCommandName{-1, iFirst + 1};
}

#pragma once
#include <QStringList>
#include <functional>

// Where a player's name ends among a chat command's words, names holding blanks.
struct SCommandName {
    int iPlayer = -1; // the player named, -1 for none
    int iNext = 0;    // the first word after the name
};

// How well the words from iNext on suit what the command takes after the name: 0 not at all,
// 1 as the command reads any words, 2 as it means them (a number where it takes one).
using FnCommandFit = std::function<int(int iNext)>;
// The player a text names, or -1.
using FnFindPlayer = std::function<int(const QString& sName)>;

// The name that begins at word iFirst: a name in double quotes that names a player, else a run
// of words that names one. Of such names the longest, unless the words after it do not suit
// the command as it means them (no number where it takes one) and those after a shorter name
// do. When the longest is followed by nothing the command can take, nobody, with no words
// left after the name; when no run names a player, the word iFirst alone, naming nobody.
SCommandName ChatCommandName(const QStringList& aWords, int iFirst, const FnFindPlayer& fnFind,
                             const FnCommandFit& fnFit);

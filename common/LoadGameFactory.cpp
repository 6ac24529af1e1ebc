#include "LoadGameFactory.h"

#include "IGameFactory.h"
#include "LoadWholeLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

namespace {

// The id comes from the network; it only ever names a folder and file of ours.
constexpr qsizetype kMaxGameIdLength = 64;

bool Fail(QString* error, const QString& sText)
{
    if (error)
        *error = sText;
    return false;
}

} // namespace

bool IsPlainGameId(const QString& gameId)
{
    static const QRegularExpression re(QStringLiteral("\\A[A-Za-z0-9_][A-Za-z0-9_.-]*\\z"));
    return gameId.size() <= kMaxGameIdLength && re.match(gameId).hasMatch()
        && !gameId.contains(QLatin1String(".."));
}

QString GameModulePath(const QString& programDir, const QString& gameId)
{
    if (!IsPlainGameId(gameId))
        return {};
    return QDir(programDir).filePath(QStringLiteral("Games/%1/%1.so").arg(gameId));
}

IGameFactory* LoadGameFactory(const QString& programDir, const QString& gameId, QString* error)
{
    if (error)
        error->clear();
    const QString sPath = GameModulePath(programDir, gameId);
    if (sPath.isEmpty()) {
        // Not echoed: the text may end up in a message box or a log line.
        Fail(error, QStringLiteral("Invalid game id"));
        return nullptr;
    }
    if (!QFileInfo(sPath).isFile()) {
        Fail(error, QStringLiteral("Game module %1 not found").arg(sPath));
        return nullptr;
    }

    // Never unloaded: its factory and games may live until the program ends.
    QLibrary library(sPath);
    QString sError;
    if (!LoadWholeLibrary(library, &sError)) {
        Fail(error, QStringLiteral("Cannot load game module %1: %2").arg(sPath, sError));
        return nullptr;
    }
    auto pfnCreate = reinterpret_cast<PFN_CreateIGameFactory>(library.resolve(KAVORIA_GAME_FACTORY_EXPORT));
    if (!pfnCreate) {
        Fail(error, QStringLiteral("Game module %1 has no \"%2\"").arg(sPath, QLatin1String(KAVORIA_GAME_FACTORY_EXPORT)));
        return nullptr;
    }
    IGameFactory* pFactory = pfnCreate();
    if (!pFactory)
        Fail(error, QStringLiteral("Game module %1 made no factory").arg(sPath));
    return pFactory;
}

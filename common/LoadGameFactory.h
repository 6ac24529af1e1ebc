#pragma once

#include <QString>

class IGameFactory;

// Whether gameId may name a game module: a plain name, never a path.
bool IsPlainGameId(const QString& gameId);

// "Games/<id>/<id>.so" under programDir, or empty when gameId is not a plain name.
QString GameModulePath(const QString& programDir, const QString& gameId);

// Loads "Games/<id>/<id>.so" under programDir and returns a new factory from its
// "CreateIGameFactory" export. Null (with *error set when given) for an id that is
// not a plain name, a module that cannot be loaded, one without the export, or an
// export that returns no factory. A loaded module stays loaded for the run.
IGameFactory* LoadGameFactory(const QString& programDir, const QString& gameId, QString* error);

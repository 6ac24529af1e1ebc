// A skin's style file: loaded as Latin-1 up to its first NUL with "$Template/" put
// in, parsed into selectors and properties, and every value found looked up again,
// as colour and as rectangle too.
#include "FuzzChecks.h"
#include "CGUI.h"
#include "../tests/guisupport/CGUITestAccess.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

bool HasBlank(const QString& s)
{
    for (QChar c : s) {
        if (c.isSpace())
            return true;
    }
    return false;
}

} // namespace

std::string FuzzChecks::StyleSheet(const uint8_t* pData, size_t nSize)
{
    Setup();
    // One folder for the whole process, so every input rewrites the same file (Truncate drops the
    // previous input's longer tail).
    static QTemporaryDir s_dir;
    // The trailing slash makes "$Template/x.png" become the folder path plus "x.png", as sWant is
    // built below.
    const QString sFolder = s_dir.path() + QLatin1Char('/');
    const QByteArray aBytes(reinterpret_cast<const char*>(pData), qsizetype(nSize));
    {
        QFile file(sFolder + QStringLiteral("fuzz.xsx"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size())
            return "could not write the style file";
    }
    CGUITestAccess::SetThemeFolder(sFolder);
    CGUI* pGUI = CGUI::Instance();
    const QString sText = pGUI->LoadStyleSheet(QStringLiteral("fuzz.xsx"));
    // Expected text stops at the first NUL: bytes "a{\0b" give "a{".
    const qsizetype iNul = aBytes.indexOf('\0');
    QString sWant = QString::fromLatin1(iNul < 0 ? aBytes : aBytes.left(iNul));
    sWant.replace(QStringLiteral("$Template/"), sFolder);
    if (sText != sWant)
        return "loaded text is not the file's Latin-1 text up to its NUL with the folder put in";

    // The parse fills the GUI's own main map, so the GetStyle lookups below see exactly these
    // selectors.
    StyleMap& map = CGUITestAccess::MainStyleMap();
    CGUI::ParseStyleSheet(sText, map);
    for (auto itSelector = map.cbegin(); itSelector != map.cend(); ++itSelector) {
        if (itSelector.key().isEmpty() || HasBlank(itSelector.key()))
            return "a selector is empty or holds a blank";
        if (itSelector->isEmpty())
            return "a selector without properties";
        for (auto it = itSelector->cbegin(); it != itSelector->cend(); ++it) {
            if (HasBlank(it.key()) || HasBlank(it.value()))
                return "a property or value holds a blank";
            if (pGUI->GetStyle(itSelector.key(), it.key(), true) != it.value())
                return "a lookup does not give the parsed value";
            // The results are not compared; the calls put each parsed value through the colour and
            // rectangle readers.
            pGUI->GetStyleColor(itSelector.key(), it.key());
            pGUI->GetStyleRect(itSelector.key(), it.key());
        }
    }
    // The same text parsed again gives the same map.
    StyleMap again;
    CGUI::ParseStyleSheet(sText, again);
    if (again != map)
        return "parsing the same text twice gave different maps";
    // Emptied so the next input's lookups meet none of this input's selectors.
    map.clear();
    return {};
}

// The scenario text of the embedded service: a text is taken whole, or refused with
// its source, line and fault; a taken text may be extended by itself.
#include "FuzzChecks.h"
#include "NaviroControl.h"

std::string FuzzChecks::Scenario(const uint8_t* pData, size_t nSize)
{
    const QString sText = QString::fromUtf8(reinterpret_cast<const char*>(pData), qsizetype(nSize));
    // No Reset between inputs: it builds the built-in world, which a load replaces anyway.
    NaviroControl::UseManualClock();
    QString sError;
    const bool bLoaded = NaviroControl::LoadScenario(sText, &sError, QStringLiteral("fuzz"));
    if (bLoaded != sError.isEmpty())
        return bLoaded ? "a loaded text reported a fault" : "a refused text named no fault";
    if (!bLoaded && !sError.startsWith(QLatin1String("fuzz:")))
        return "a fault does not name its source";
    if (bLoaded) {
        // Its own lines once more on top: duplicates are refused, never half kept.
        sError.clear();
        if (!NaviroControl::ExtendScenario(sText, &sError) && sError.isEmpty())
            return "a refused extension named no fault";
        NaviroControl::Advance(3600000);
    }
    return {};
}

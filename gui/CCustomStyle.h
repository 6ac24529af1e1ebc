#pragma once
#include <QProxyStyle>

// The application style of the richer performance levels: Fusion with disabled text
// drawn flat instead of etched.
class CCustomStyle : public QProxyStyle {
    Q_OBJECT
public:
    CCustomStyle();

    int styleHint(StyleHint hint, const QStyleOption* pOption = nullptr, const QWidget* pWidget = nullptr,
                  QStyleHintReturn* pReturn = nullptr) const override;

    // Levels 0 to 3 get this style; 4 and 5 keep the platform's. True when it was set.
    static bool ApplyForPerfLevel(int iPerfLevel);
};

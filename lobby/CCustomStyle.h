#pragma once
#include <QProxyStyle>

// The application style of the richer performance levels.
class CCustomStyle : public QProxyStyle {
    Q_OBJECT
public:
    CCustomStyle();
};

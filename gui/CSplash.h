#pragma once
#include <QPixmap>
#include <QWidget>

// The skin's picture in the middle of the screen while the program loads, with a line
// saying what it loads; a click puts it away.
class CSplash : public QWidget {
    Q_OBJECT
public:
    explicit CSplash(const QPixmap& picture);

    // The line is drawn at once, as loading keeps the event loop from drawing it.
    void ShowMessage(const QString& sMessage);
    QString Message() const { return m_sMessage; }
    QPixmap Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    QPixmap m_picture;
    QString m_sMessage;
};

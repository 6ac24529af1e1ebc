#pragma once
#include "ui_Options.h"
#include <QDialog>
#include <QStringList>
#include <QVariantList>

// The settings dialog over the "User" group: reads every key on opening, writes on "Save"
// those that would store otherwise than at opening, and offers a restart when the skin,
// the performance mode or verbose logging changed. Opened only through CGUI::ShowSettings;
// destroys itself when closed.
class COptions : public QDialog, public Ui::Options {
    Q_OBJECT
public:
    explicit COptions(QWidget* pParent = nullptr);
    ~COptions() override;

    // Entries of "Template" that hold a word; the constructor also drops dotted names.
    static QStringList GetSkinList();

public slots:
    void procSaveSettings();
    void SetPreview(const QString& sSkin);
    void SetModeLabel(int iLevel);

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void HoldTallestPage();

    // Each control's stored text at opening (none for a missing key), in the order of writing.
    QVariantList m_aOpened;
};

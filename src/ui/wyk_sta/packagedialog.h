#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace kalvestra::ui {

// The open-file dialog through which the user picks a dispatch package.
class PackageDialog
{
public:
    virtual ~PackageDialog() = default;

    // The package chosen, starting in `folder`; empty when the dialog is cancelled.
    virtual QString choose(const QString &folder) = 0;
};

// The platform's own open-file dialog, over `window`.
class QtPackageDialog : public PackageDialog
{
public:
    explicit QtPackageDialog(QWidget *window = nullptr);

    QString choose(const QString &folder) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace kalvestra::ui

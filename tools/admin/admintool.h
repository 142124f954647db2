#pragma once

#include <QStringList>
#include <QTextStream>

namespace kalvestra::admin {

// The installation tool's commands. Messages are Polish when the user's locale is Polish and
// English otherwise; the exit code is 0 on success and 2 when the tool refuses or fails.
// check-package, whose 2 says that the package is not sound, gives 1 for a wrong command line.
class AdminTool
{
public:
    AdminTool(QTextStream &out, QTextStream &err, bool polish);

    // arguments without the program name
    int run(const QStringList &arguments);

    static constexpr int Success = 0;
    static constexpr int Refused = 2;
    static constexpr int WrongCommandLine = 1;

private:
    int init(const QStringList &arguments);
    int exportDbf(const QStringList &arguments);
    int importDbf(const QStringList &arguments);
    int layouts(const QStringList &arguments);
    int checkPackage(const QStringList &arguments);
    int usage(int code);
    int refuse(const QString &message);
    // Reads "--name value" pairs; false (after a message) on anything else.
    bool options(const QStringList &arguments, const QStringList &known, QMap<QString, QString> &values);
    QString tr(const char *polish, const char *english) const;

    QTextStream &m_out;
    QTextStream &m_err;
    bool m_polish;
};

} // namespace kalvestra::admin

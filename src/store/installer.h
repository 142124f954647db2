#pragma once

#include "installation.h"
#include "storeerror.h"

#include <QByteArray>
#include <QList>

namespace kalvestra::store {

// The rows of one dictionary as CSV text whose header names the table's fields.
struct DictionarySource
{
    QString table;
    QByteArray csv;
};

// A file an installation gets in one of its folders: its name and its content.
struct InstalledFile
{
    QString name;
    QByteArray content;
};

// The folder of the installation's report layouts, ROOT/REPORTS, one of the program's search
// folders.
QString reportsFolder(const Installation &installation);

// Writes into the folder (made when missing) each file it does not hold yet, letter case not
// significant: a file there is never replaced, as an office may have adjusted it. Each file is
// written whole; when one cannot be, the ones this call wrote are removed again and StoreError
// names the file. Returns the names written.
QStringList addMissingFiles(const QString &folder, const QList<InstalledFile> &files);

// Loads CSV rows into a table of the schema; returns how many. Throws StoreError naming the
// line of a value that does not fit.
int loadCsv(Database &db, const QString &table, const QByteArray &csv);

// Makes a new installation under its root: the folders, the database with every table, the
// dictionaries, the first user `admin` ("Administrator") with the initial password, the report
// layouts in the folder REPORTS, and the settings. An initial password that a user could not
// choose in the password change, and an existing installation, are refused (StoreError of kind
// Invalid: InstallationRefused), the latter left as it was; on any failure nothing of the new installation is left
// behind.
// A refusal of createInstallation: the program's Polish text, and its reason for a caller that
// tells it in another language (the installation tool under a non-Polish locale).
class InstallationRefused : public StoreError
{
public:
    enum class Reason {
        PasswordTooShort,
        PasswordControlCharacter,
        PasswordTooLong,
        InstallationExists,
        ServerHasTables
    };

    InstallationRefused(Reason reason, const QString &message)
        : StoreError(message, Kind::Invalid)
        , m_reason(reason)
    { }

    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

void createInstallation(const Installation &installation, const ConnectionSettings &connection,
                        const QString &initialPassword, const QList<DictionarySource> &dictionaries,
                        const QList<InstalledFile> &reportLayouts = {});

} // namespace kalvestra::store

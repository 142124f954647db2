#pragma once

#include "formats/cab/cabinet.h"
#include "formats/dbf/field.h"

#include <QByteArray>
#include <QDate>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace kalvestra::package {

// A package that cannot be made or read; the message is Polish.
class Error : public kalvestra::Error
{
public:
    using kalvestra::Error::Error;
};

// The package variables `zm__wys1` to `zm__wys6` of `agent.mem`.
struct Variables
{
    QString zm__wys1; // the reporting port
    QString zm__wys2; // the agent's tax number without dashes
    QDate zm__wys3; // the dispatch date
    qint64 zm__wys4 = 0; // the table copies in the package plus 1: the rows of `wyk_plik`
    QString zm__wys5; // the reports listed, 5 characters right-aligned, or "BRAK DANYCH"
    QString zm__wys6; // the first 14 characters of the agent's `id_a`

    bool operator==(const Variables &) const = default;
};

inline const QString NoData = QStringLiteral("BRAK DANYCH");

// `zm__wys5` for a number of reports.
QString reportCount(qint64 reports);

// A table copy as a dBase file, named by its table ("statki").
struct TableFile
{
    QString table;
    QByteArray dbf;
};

// The fields of the dispatch list `wyk_exp`, in order: each but `Wyslany` is the `statki` field of
// its name (letter case aside), `Wyslany` the sent mark the dispatch gives.
const QList<dbf::Field> &wykExpFields();

// The dispatch list `wyk_exp` as the dBase file the package carries, and the file list
// `wyk_plik` for a set of ".txt" members (name, size, date), with their fields in order.
// `rows` of the dispatch list: Kod_portu, Nr_form, Rok, Mc, Usuniety, Id_a, Nr_forkor,
// Nr_for_spr, Nazwa_stat, Data_r, Wyslany, il_kor, as values in that order.
QByteArray wykExp(const QList<QVariantList> &rows);
struct ListedFile
{
    QString name;
    qint64 size = 0;
    QDate date;
};
QByteArray wykPlik(const QList<ListedFile> &files);

// The members of a package: each copy as `NAME.TXT` (the table's name in capitals, its file in
// Base64 without line breaks), `wyk_exp.txt`, `wyk_plik.txt` listing the ".txt" members before
// it, and `agent.mem`. `zm__wys4` is set from the copies. `date` is the members' date.
QList<cab::Member> members(const QList<TableFile> &copies, const QByteArray &wykExpDbf, Variables variables,
                           const QDateTime &date);

// A package read back and checked in the order the package listing checks it. `status` says how
// far it got; `message` is the text the listing shows for a refusal (NAME is the package path as
// given, in the platform's separators, `fileName` the name without its folder).
struct Reading
{
    enum class Status {
        Sound, // every check passed; the members of the right size decoded
        NotCabinet, // "Podany plik NAME nie zawiera archiwum.\rProszę spróbować ponownie, albo wybrać inny plik."
        Damaged, // a cabinet with a member name that is no bare file name, unreadable, or larger than a package can be
        NotPackage, // no agent.mem: "Podany plik NAME nie jest właściwym plikiem archiwum.\r..."
        OtherPort, // "Podane archiwum z danymi nie dotyczy portu " + port
        NoData, // "W pliku <file>  brak danych dla portu <zm__wys1> do dnia dd.mm.yyyy"
        WrongFileCount, // "Wybrane archiwum ma niewłaściwą liczbę plików"
    };
    Status status = Status::Sound;
    QString message; // empty when sound
    Variables variables; // as far as read
    // The members decoded, by their names in lower case with ".dbf" ("statki.dbf", "wyk_exp.dbf",
    // "wyk_plik.dbf"); a ".txt" member without a row of its size in `wyk_plik` is not among them.
    QList<cab::Member> decoded;
};

// A package put together as its copies are made: each goes in Base64 into a temporary file of
// its own as soon as it is written, so that no copy is held in memory whole, and the cabinet
// reads its members from those files. The cabinet is the one members() gives for the same copies.
class Writer
{
public:
    // `date` is the members' date.
    explicit Writer(const QDateTime &date);

    // Adds the copy of `table` ("statki"): `write` writes its dBase file into the device given.
    void addCopy(const QString &table, const std::function<void(QIODevice *)> &write);
    // The cabinet of the copies added, in that order, with `wyk_exp`, `wyk_plik` and `agent.mem`.
    QByteArray cabinet(const QByteArray &wykExpDbf, const Variables &variables) const;

private:
    // The member `name` of the dBase file read from `dbf`, in Base64 in a file of its own.
    cab::Member encoded(const QString &name, QIODevice &dbf) const;

    QTemporaryDir m_dir;
    QDateTime m_when;
    QList<cab::Member> m_copies;
};

// Reads and checks the package file `path` for the reporting port `port`. Never writes a file.
Reading read(const QString &path, const QString &port);

} // namespace kalvestra::package

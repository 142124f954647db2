#pragma once

#include "store/installer.h"

#include <QDir>
#include <QFile>

// What the soak and crash tests share: the demonstration installation's dictionaries with the one
// agent of Gdynia in December 2026, and the drivers' logs as text.
namespace kalvestra::test {

inline QList<store::DictionarySource> soakDictionaries()
{
    QList<store::DictionarySource> all;
    const QDir data(QStringLiteral(KALVESTRA_DATA_DIR));
    for (const QString &name : data.entryList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(data.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all.append({name.chopped(4), f.readAll()});
    }
    all.append({QStringLiteral("agenci"),
                "id_a,imie_a,nazwisko_a,email,nip_a\n"
                "12345678500000,JAN,KOWALSKI,JAN@PORT.PL,123-456-32-18\n"});
    all.append({QStringLiteral("konfigur"), "rok,mc,kapitanat,kod_portu\n2026,12,Urząd Morski w Gdyni,PLGDY\n"});
    return all;
}

// A count the environment gives a test (a soak's size), or the fallback when it is not given, not a
// number or below the minimum.
inline int soakSetting(const char *name, int fallback, int minimum)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= minimum ? value : fallback;
}

inline QString logText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace kalvestra::test

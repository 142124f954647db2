#pragma once

#include "formats/dbf/field.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kalvestra::package {

// The fields each table copy must have, by table name ("statki"): the caller's schema decides.
using TableLayouts = QMap<QString, QList<dbf::Field>>;

// Checks the package file `path`, which read() found sound, against the format the dispatch
// writes: the cabinet, the Base64 of each ".txt" member, each table's dBase header against
// `layouts` (wyk_exp and wyk_plik against what the dispatch writes), its texts in code page 1250,
// the variables of agent.mem, the dispatch list against STATKI.TXT, and the file list against the
// members. Returns one line a finding, naming the member, record and field where they apply;
// Polish when `polish`, English otherwise. Never writes a file.
QStringList checkFull(const QString &path, const TableLayouts &layouts, bool polish);

} // namespace kalvestra::package

// The INI reader on any file the user's folder may hold: restoring the settings from it must
// not fail in any other way than by giving up, and after the settings are saved into it they
// must be restored as they were saved, whatever else the file holds.
#include "core/inifile.h"

#include "core/context.h"
#include "support.h"

#include <QFileInfo>
#include <cstdint>

using namespace kalvestra;

namespace {

QStringList peleValues(const Context &context)
{
    return {context.pelport,     context.pelrok,       context.pelmies,
            context.pelport_naz, context.pelkapitanat, context.peldo_wyboru};
}

Context contextOf(const QString &path)
{
    Context context(QFileInfo(path).path());
    context.inifile = QFileInfo(path).fileName();
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzz::scratchFile(QStringLiteral("kalvestra_fuzz.ini"), QByteArrayView(data, qsizetype(size)));
    Context restored = contextOf(path);
    RESTORE_PEL(restored);

    Context saved = contextOf(path);
    saved.pelport = QStringLiteral("PLSWI");
    saved.pelrok = QStringLiteral("2024");
    saved.pelmies = QStringLiteral("03");
    saved.pelport_naz = QStringLiteral("Świnoujście");
    saved.pelkapitanat = QStringLiteral("Urząd Morski w Szczecinie");
    saved.peldo_wyboru = QStringLiteral("2");
    try {
        save_pele(saved);
    } catch (const IniFileError &) {
        return 0; // a file that is not one of ours is left alone
    }
    Context again = contextOf(path);
    if (!RESTORE_PEL(again) || peleValues(again) != peleValues(saved))
        fuzz::finding(QStringLiteral("saved %1, restored %2")
                          .arg(peleValues(saved).join(QLatin1Char('|')), peleValues(again).join(QLatin1Char('|'))));
    return 0;
}

#include "tonnagecorrection.h"

#include "table.h"

namespace kalvestra::store {

bool applyTonnageCorrection(Database &db)
{
    const QString kodPortu = QStringLiteral("kod_portu");
    Table ports(db, u"pl_porty");
    // The test and the changes in one transaction: a second workstation logging in at the same
    // moment finds either the old limits or all of the new ones.
    Transaction transaction(db);
    const std::optional<Record> dar = ports.first(Query().eq(kodPortu, QStringLiteral("PLDAR")));
    if (!dar || dar->integer(u"dwt_u") != 2000)
        return false;
    // clang-format off
    const QList<std::pair<QString, QList<std::pair<QString, QVariant>>>> limits{
        {QStringLiteral("PLDAR"), {{QStringLiteral("dwt_u"), 3500}, {QStringLiteral("dwt_k"), 5000}}},
        {QStringLiteral("PLELB"), {{QStringLiteral("gt_u"), 1000}}},
        {QStringLiteral("PLKOL"), {{QStringLiteral("dwt_u"), 3200}, {QStringLiteral("dwt_k"), 6000},
                                   {QStringLiteral("gt_k"), 5000}}},
        {QStringLiteral("PLTBZ"), {{QStringLiteral("dwt_k"), 10000}, {QStringLiteral("gt_k"), 6000}}},
        {QStringLiteral("PLUST"), {{QStringLiteral("dwt_k"), 3000}}},
        {QStringLiteral("PLGDY"), {{QStringLiteral("gt_k"), 300000}}},
    };
    // clang-format on
    for (const auto &[port, values] : limits)
        ports.setFields(Query().eq(kodPortu, port), values);
    transaction.commit();
    return true;
}

} // namespace kalvestra::store

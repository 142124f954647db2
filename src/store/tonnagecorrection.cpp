#include "tonnagecorrection.h"

#include "store/columns.h"
#include "table.h"

namespace kalvestra::store {

bool applyTonnageCorrection(Database &db)
{
    Table ports(db, u"pl_porty");
    // The test and the changes in one transaction: a second workstation logging in at the same
    // moment finds either the old limits or all of the new ones.
    Transaction transaction(db);
    const std::optional<Record> dar = ports.first(Query().eq(col::pl_porty::kod_portu, QStringLiteral("PLDAR")));
    if (!dar || dar->integer(col::pl_porty::dwt_u) != 2000)
        return false;
    // clang-format off
    const QList<std::pair<QString, QList<std::pair<QString, QVariant>>>> limits{
        {QStringLiteral("PLDAR"), {{col::pl_porty::dwt_u, 3500}, {col::pl_porty::dwt_k, 5000}}},
        {QStringLiteral("PLELB"), {{col::pl_porty::gt_u, 1000}}},
        {QStringLiteral("PLKOL"), {{col::pl_porty::dwt_u, 3200}, {col::pl_porty::dwt_k, 6000},
                                   {col::pl_porty::gt_k, 5000}}},
        {QStringLiteral("PLTBZ"), {{col::pl_porty::dwt_k, 10000}, {col::pl_porty::gt_k, 6000}}},
        {QStringLiteral("PLUST"), {{col::pl_porty::dwt_k, 3000}}},
        {QStringLiteral("PLGDY"), {{col::pl_porty::gt_k, 300000}}},
    };
    // clang-format on
    for (const auto &[port, values] : limits)
        ports.setFields(Query().eq(col::pl_porty::kod_portu, port), values);
    transaction.commit();
    return true;
}

} // namespace kalvestra::store

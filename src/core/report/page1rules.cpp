/*
 * Judges the fields of page 1 of the report editor and says what the editor should do next. The
 * rules take the facts of the page, or just whether a list entry was chosen, and return verdicts:
 * a mark for the field, a message with a move for its answers, and values to write back. They
 * neither change the page nor show a message themselves, so a value in a verdict takes effect only
 * when the caller applies it. An empty list raises nothing; a rule with several points to raise
 * appends one verdict after another. Several limits and resets differ between a new entry and an
 * update, which the facts tell apart.
 */
#include "core/report/page1rules.h"

#include "core/report/portlimits.h"

#include <QHash>

namespace kalvestra::report {

namespace {

const QString Continue = QStringLiteral("Czy chcesz kontynuować wprowadzanie (jeśli NIE - wyjście z programu)?");
const QString ContinueUpdate = QStringLiteral("Czy chcesz kontynuować wprowadzanie ?");
const QString OneOfTwo = QStringLiteral("Jedna z cech (Nr kodowy lub Sygnał wywoławczy) musi być wypełniona");
const QString NoValue = QStringLiteral("Nie podano żadnej wartości !\rCzy chcesz kontynuować ? ");
const QString Zero = QStringLiteral("0");

QString continueQuestion(bool update)
{
    // Only the question of a new entry warns that No leaves the program.
    return update ? ContinueUpdate : Continue;
}

Verdict passed(Mark mark = Mark::Keep)
{
    return {.mark = mark};
}

Verdicts finished(Verdict verdict)
{
    // Replaces whatever move the verdict carried.
    verdict.move = accept();
    return {verdict};
}

// A message with OK alone that keeps the focus in the field.
Verdicts refused(const QString &text, Mark mark = Mark::Keep)
{
    return {{.mark = mark, .message = dorventa(text, Buttons::Ok, Icon::Exclamation), .move = stay()}};
}

// A value above a limit of the reporting port: the hard limit asks whether to go on (the window
// closes on No); the usual one can be ignored.
Verdict overLimit(const PortLimits &port, const Breach &breach, const QString &what, int hardDefault)
{
    const QString toPort = QStringLiteral("Do portu meldunkowego ") + port.nazwa_port;
    if (breach.kind == Breach::Kind::Hard) {
        const QString text = toPort
            + (breach.barge ? QStringLiteral(" nie mogą zawijać barki") : QStringLiteral(" nie mogą zawijać statki"))
            + QStringLiteral("\ro ") + what + QStringLiteral(" powyżej ") + breach.shown + u'\r' + Continue;
        // hardDefault is the index of the preselected button, 0 for Yes and 1 for No. Yes has no
        // entry among the answers and so falls to the move, which stays in the field: neither
        // answer goes on with the value.
        return {.message = dorventa(text, Buttons::YesNo, Icon::Question, hardDefault),
                .answers = {{Answer::No, close()}},
                .move = stay(Mark::Set)};
    }
    const QString text
        = toPort + QStringLiteral(" raczej nie wchodzą statki\ro ") + what + QStringLiteral(" powyżej ") + breach.shown;
    // Button 1 is Retry, which is not listed and so stays in the field; Ignore alone goes on with
    // the value.
    return {.mark = Mark::Set,
            .message = dorventa(text, Buttons::AbortRetryIgnore, Icon::Information, 1),
            .answers = {{Answer::Abort, close()}, {Answer::Ignore, next()}},
            .move = stay()};
}

// A tonnage that must be entered: going on means entering it, No closes the window.
Verdict missingTonnage(const QString &what, bool update)
{
    const QString text = QStringLiteral("Należy uzupełnić dane o ") + what
        + QStringLiteral(" statku - MUSI BYĆ WPISANA\r") + continueQuestion(update);
    // Yes stays and No closes, so a tonnage of 0 cannot be confirmed here.
    return {.message = yesNo(text, Dorventa), .answers = {{Answer::No, close()}}, .move = stay(Mark::Set)};
}

// A count of no value where a ticked kind wants one: stay, or end the entry on No.
Verdicts noValue()
{
    return {{.mark = Mark::Set,
             .message = yesNo(NoValue, Dorventa),
             .answers = {{Answer::No, close(true)}},
             .move = stay()}};
}

} // namespace

Verdicts codeCheck(const Page1Facts &facts)
{
    const Page1 &page = facts.page;
    const bool update = facts.update;
    const QString code = page.nr_statku.trimmed();
    // An empty code is no fault here, because the call sign can identify the ship instead;
    // identifiedCheck demands that one of the two is filled.
    if (!code.isEmpty() && code.size() < 7) {
        return {{.message = dorventa(QStringLiteral("Numer musi być 7-cyfrowy\rProszę poprawić lub wyczyścić"),
                                     Buttons::Ok, Icon::Exclamation),
                 .move = stay(),
                 .recheck = update}};
    }
    // A ship known by neither its code nor its call sign yet: page 1 is checked again.
    return {{.mark = Mark::Clear, .recheck = update || (code.isEmpty() && page.nr_wywolaw.trimmed().isEmpty())}};
}

Verdicts callSignCheck(const Page1Facts &facts)
{
    const QString sign = facts.page.nr_wywolaw.trimmed();
    // Lengths 4 and 9 still pass, and an empty sign is left to identifiedCheck.
    if (!sign.isEmpty() && (sign.size() < 4 || sign.size() > 9))
        return refused(QStringLiteral("Sygnał powinien posiadać od 4 do 9 znaków\rProszę poprawić lub wyczyścić"));
    return {passed(Mark::Clear)};
}

Verdicts identifiedCheck(const Page1Facts &facts, bool markSign)
{
    // One of the two is enough; blanks alone do not count as filled.
    if (!facts.page.nr_statku.trimmed().isEmpty() || !facts.page.nr_wywolaw.trimmed().isEmpty())
        return finished(passed());
    // Retry leads to the code number even when the check was made from the call sign. Cancel is
    // not listed and takes the move, which closes the window. The caller decides through markSign
    // whether the field is marked as well.
    return {{.mark = markSign ? Mark::Set : Mark::Keep,
             .message = dorventa(OneOfTwo, Buttons::RetryCancel, Icon::Stop),
             .answers = {{Answer::Retry, goTo(QStringLiteral("nr_statku"))}},
             .move = close()}};
}

Verdicts nameCheck(const Page1Facts &facts)
{
    const QString name = facts.page.nazwa_stat.trimmed();
    // An update accepts a name of one character, a new entry needs two.
    if (facts.update ? name.isEmpty() : name.size() < 2) {
        const QString text = facts.update ? QStringLiteral("Nazwa statku MUSI być wprowadzona")
                                          : QStringLiteral("Nazwa statku MUSI być wprowadzona i dłuższa niż 1 znak. ");
        return {{.mark = Mark::Set,
                 .message = dorventa(text, Buttons::RetryCancel, Icon::Stop),
                 .answers = {{Answer::Retry, stay()}},
                 .move = close()}};
    }
    // The trimmed name is written back, so " WISLA " becomes "WISLA" in the field.
    return {{.mark = Mark::Clear, .values = {{QStringLiteral("nazwa_stat"), name}}}};
}

Verdicts flagCheck(bool chosen)
{
    if (chosen)
        return {};
    return refused(QStringLiteral("Bandera musi zostać wybrana z listy rozwijalnej  "), Mark::Set);
}

Verdicts flagCodeCheck(const Page1Facts &facts)
{
    // An empty flag code leads back one step without a message. An update lets it pass, unlike the
    // type and country codes below, which are required in both modes.
    if (!facts.update && facts.page.kod_ban4.isEmpty())
        return {{.move = back(1)}};
    return {};
}

Verdicts typeCodeCheck(const Page1Facts &facts)
{
    if (facts.page.typ_statku.isEmpty())
        return {{.move = back(1)}};
    return {};
}

Verdicts countryCodeCheck(const Page1Facts &facts)
{
    if (facts.page.kod_ban2.isEmpty())
        return {{.move = back(1)}};
    return {};
}

Message chooseTypeMessage()
{
    return dorventa(QStringLiteral("Typ statku musi zostać wybrany z listy rozwijalnej !\r"
                                   "Proszę wpisać początek szukanej nazwy i odnaleźć ją za pomocą strzałek \r"
                                   "lub posłużyć się myszką w celu rozwinięcia listy "),
                    Buttons::Ok, Icon::Exclamation);
}

Verdicts typeCheck(const Page1Facts &facts, const QString &chosenType)
{
    if (chosenType.isEmpty()) {
        // A missing type marks the field but does not hold the user in it; only an update explains
        // what to do.
        Verdict verdict{.mark = Mark::Set, .move = accept()};
        if (facts.update)
            verdict.message = chooseTypeMessage();
        return {verdict};
    }
    // The chosen type is written back even when the question below keeps the focus, so after No
    // the field already holds the new choice.
    Verdict verdict{.mark = Mark::Clear, .values = {{QStringLiteral("typ_statku"), chosenType}}};
    const QString here = facts.context.pelport.trimmed();
    // Without a reporting port there is nothing to compare, and the lookup is not made. A type
    // forbidden in the port can still be confirmed: Yes goes on to the deadweight, No stays.
    if (!here.isEmpty() && facts.lookups.forbiddenPorts(chosenType).contains(here)) {
        verdict.message = yesNo(QStringLiteral("Czy został wybrany prawidłowy typ statku?"), Dorventa);
        verdict.answers = {{Answer::Yes, goTo(QStringLiteral("nosnosc"))}};
        verdict.move = stay();
    }
    return {verdict};
}

Verdicts deadweightCheck(const Page1Facts &facts)
{
    const Page1 &page = facts.page;
    // Unlike the two tonnages, a deadweight of 0 can be accepted, by Ignore. Retry is the
    // preselected button and stays in the field.
    if (page.nosnosc == 0) {
        return {{.mark = Mark::Set,
                 .message = dorventa(QStringLiteral("Należy uzupełnić dane o nośności statku w tonach"),
                                     Buttons::AbortRetryIgnore, Icon::Information, 1),
                 .answers = {{Answer::Abort, close()}, {Answer::Ignore, accept()}},
                 .move = stay()}};
    }
    // The clearing verdict goes in first and a breach after it, so that the breach's mark has the
    // last word when the verdicts are taken in order.
    Verdicts verdicts{passed(Mark::Clear)};
    // No is the default of the hard limit's question: going on means correcting the value.
    const std::optional<PortLimits> limits = facts.lookups.portLimits(facts.context.pelport);
    // A port without limits gives no breach. The dereference below relies on this: a breach exists
    // only when limits does.
    if (const auto breach = limits ? deadweightBreach(*limits, page.typ_statku, page.nosnosc) : std::nullopt)
        verdicts.append(overLimit(*limits, *breach, QStringLiteral("nośności"), 1));
    return verdicts;
}

Verdicts grossCheck(const Page1Facts &facts)
{
    const Page1 &page = facts.page;
    const bool update = facts.update;
    const qint64 gross = page.poj_brutto;
    if (gross == 0) {
        Verdict missing = missingTonnage(QStringLiteral("pojemności brutto (GT)"), update);
        // A missing gross tonnage asks for the page to be checked again only in an update, as an
        // entered one does below.
        missing.recheck = update;
        return {missing};
    }
    Verdicts verdicts{{.mark = Mark::Clear, .recheck = update}};
    // Exactly 100 000 passes unasked. Yes goes on but leaves the field marked as doubtful; No
    // stays for a correction.
    if (gross > 100000) {
        verdicts.append({.message = yesNo(QStringLiteral("Czy na pewno statek ma pojemność brutto (GT) \r"
                                                         " powyżej 100 000 "),
                                          Dorventa),
                         .answers = {{Answer::No, stay()}},
                         .move = next(Mark::Set)});
    }
    const std::optional<PortLimits> limits = facts.lookups.portLimits(facts.context.pelport);
    // Here the hard limit's question preselects Yes, where the deadweight's preselects No.
    if (const auto breach = limits ? grossBreach(*limits, page.typ_statku, gross) : std::nullopt)
        verdicts.append(overLimit(*limits, *breach, QStringLiteral("pojemności brutto"), 0));
    // A changed gross tonnage can upset its ratio to a net tonnage entered earlier, say 950 net
    // when gross drops to 1000. This rule only asks for another check of the page; the question
    // itself is put by netCheck.
    if (netAboveNineTenths(page.poj_netto, gross))
        verdicts.append(Verdict{.recheck = true});
    return verdicts;
}

Verdicts netCheck(const Page1Facts &facts)
{
    const Page1 &page = facts.page;
    const bool update = facts.update;
    const qint64 net = page.poj_netto;
    // Zero ends the rule at once, so the size and ratio questions below always have a real value
    // to judge.
    if (net == 0)
        return {missingTonnage(QStringLiteral("pojemności netto (NT)"), update)};
    Verdicts verdicts{passed(Mark::Clear)};
    // Exactly 50 000 passes unasked. The ratio is still judged after this question: net 60 000
    // with gross 62 000 gives three verdicts, the clearing one, this question and the one about
    // the ratio.
    if (net > 50000) {
        verdicts.append(
            {.mark = Mark::Set,
             .message
             = yesNo(QStringLiteral("Czy na pewno statek ma pojemność netto (NT) \r powyżej 50 000 "), Dorventa),
             .answers = {{Answer::No, stay()}},
             .move = next()});
    }
    if (netAboveNineTenths(net, page.poj_brutto)) {
        const QString text = QStringLiteral("Należy sprawdzić dane o pojemności brutto (GT) i netto (NT) statku\r"
                                            "NT musi być mniejsza od GT przynajmniej o 10%\r")
            + continueQuestion(update);
        // No closes the window; Yes leads back one step instead of staying, since either of the
        // two tonnages may be the wrong one.
        verdicts.append(
            {.mark = Mark::Set, .message = yesNo(text, Dorventa), .answers = {{Answer::No, close()}}, .move = back(1)});
    }
    return verdicts;
}

Verdicts countryCheck(bool chosen)
{
    if (chosen)
        return {};
    return refused(QStringLiteral("Należy uzupełnić dane o kraju przynależności\rprzewoźnika/operatora statku"),
                   Mark::Set);
}

Verdicts directionCheck(const Page1Facts &facts)
{
    // No message is shown: the mark and the focus kept in the field are the only signs that a
    // direction is missing.
    if (facts.page.kierunek == Direction::None)
        return {{.mark = Mark::Set, .move = stay()}};
    return {passed(Mark::Clear)};
}

Verdicts cargoCountCheck(const Page1Facts &facts)
{
    const Page1 &page = facts.page;
    Verdict verdict{.mark = Mark::Clear};
    if (page.liczba_lad == 0) {
        // A new entry refuses 0 whatever is ticked. An update refuses it only while a kind counted
        // with cargo is ticked, and otherwise reports through noCargo that the report has no
        // cargo.
        if (!facts.update || page.cargoKindTicked())
            return noValue();
        verdict.noCargo = true;
    } else if (page.twoCargoKinds() && page.liczba_lad < 2) {
        // An arrival with LadBal and LadLad ticked covers at least two calls with cargo, so a
        // count of 1 contradicts the ticks. Yes leads back two steps and No ends the entry.
        const QString text = QStringLiteral("Zaznaczono dwa typy rejsu, więc liczba ") + callsWord(page.kierunek)
            + QStringLiteral(" z ładunkiem powinna być większa niż 1\rCzy chcesz kontynuować ? ");
        verdict.message = yesNo(text, Dorventa);
        verdict.answers = {{Answer::No, close(true)}};
        verdict.move = back(2);
        // Returning here leaves both counts as entered while the contradiction stands; the resets
        // below are skipped.
        return {verdict};
    } else if (!page.cargoKindTicked()) {
        // A count without a ticked kind to account for it is set back to 0: with only BalBal
        // ticked on an arrival, a cargo count of 3 is dropped.
        verdict.values.append({QStringLiteral("liczba_lad"), Zero});
    }
    if (!page.ballastKindTicked())
        verdict.values.append({QStringLiteral("liczba_bal"), Zero});
    // LadBal and BalBal are the kinds a departure counts in ballast, so the ballast count has to
    // be visited next.
    if (page.kierunek == Direction::Departure && (page.lad_bal || page.bal_bal))
        verdict.move = goTo(QStringLiteral("liczba_bal"));
    return {verdict};
}

Verdicts ballastCountCheck(const Page1Facts &facts)
{
    const Page1 &page = facts.page;
    Verdict verdict;
    // The mirror of the rule for the cargo count: a new entry refuses 0, an update only while a
    // kind counted in ballast is ticked.
    if (page.liczba_bal == 0) {
        if (!facts.update || page.ballastKindTicked())
            return noValue();
        verdict.mark = Mark::Clear;
    } else if (page.ballastKindTicked()) {
        verdict.mark = Mark::Clear;
        verdict.noCargo = page.liczba_lad == 0;
    } else {
        // Without a kind counted in ballast the entered number has nothing to refer to and goes
        // back to 0.
        verdict.values.append({QStringLiteral("liczba_bal"), Zero});
    }
    if (!page.cargoKindTicked())
        verdict.values.append({QStringLiteral("liczba_lad"), Zero});
    return {verdict};
}

Verdicts dayEntry(const Page1Facts &facts)
{
    const Page1 &page = facts.page;
    // The total of both counts decides what the day field does: 0 leads back to a count, 1 takes a
    // day, and more than 1 empties the day and skips to the month.
    if (page.calls() == 0) {
        // The count with cargo, unless only a kind counted in ballast is ticked.
        const bool ballastOnly = !page.cargoKindTicked() && page.ballastKindTicked();
        return {{.message = yesNo(QStringLiteral("Należy uzupełnić dane o liczbie wejść/wyjść statku - MUSI BYĆ > 0 \r"
                                                 "Czy chcesz kontynuować wprowadzanie ?"),
                                  Dorventa),
                 .answers = {{Answer::No, close()}},
                 .move = goTo(ballastOnly ? QStringLiteral("liczba_bal") : QStringLiteral("liczba_lad"), Mark::Set)}};
    }
    // A report of several calls is dated the 1st: it has no day.
    if (page.calls() > 1)
        return {{.mark = Mark::Clear, .move = goTo(QStringLiteral("mc")), .values = {{QStringLiteral("dzien"), {}}}}};
    Verdict verdict{.mark = Mark::Clear, .move = accept()};
    // A single call without a day is offered the 1st; a day already chosen is kept.
    if (page.dzien.isEmpty())
        verdict.values.append({QStringLiteral("dzien"), QStringLiteral("01")});
    return {verdict};
}

Verdicts monthEntry(const Page1Facts &facts)
{
    // New mode enters the processed month of the processed year, whatever was there.
    if (facts.update)
        return {};
    return {{.values = {{QStringLiteral("mc"), facts.context.pelmies}, {QStringLiteral("rok"), facts.context.pelrok}}}};
}

Verdicts monthCheck(const Page1Facts &facts)
{
    const Page1 &page = facts.page;
    const QString &processedMonth = facts.context.pelmies;
    // The months are compared as texts, so "3" does not match a processed month "03".
    if (page.mc != processedMonth) {
        // A correction, and an edit of a correcting report, may belong to another month.
        if (facts.correcting)
            return {};
        // The processed month replaces the typed one and the field is accepted, so the user need
        // not retype it: with "03" processed, "04" gives the message and turns back into "03".
        return {{.message = dorventa(QStringLiteral("Miesiąc przetwarzania = ") + processedMonth, Buttons::Ok,
                                     Icon::Exclamation),
                 .move = accept(),
                 .values = {{QStringLiteral("mc"), processedMonth}}}};
    }
    const int year = facts.update ? facts.today.year() : facts.context.pelrok.toInt();
    // An empty day reads as 0 and passes. Day "31" with month "04" is above 30, so the message
    // appears and the focus goes back one step.
    if (page.dzien.toInt() <= daysInMonth(page.mc.toInt(), year))
        return {};
    Verdict verdict{.message = plainMessage(QStringLiteral("Proszę poprawić dzień !")), .move = back(1)};
    // Only a new entry resets the day; an update leaves the stored one for the user to correct.
    if (!facts.update)
        verdict.values.append({QStringLiteral("dzien"), QStringLiteral("01")});
    return {verdict};
}

Page1Rules page1Rules(QStringView column)
{
    // Built on the first call and shared afterwards. A column without an entry, such as nr_statku,
    // gets a default Page1Rules that names no rule; checks like codeCheck and typeCheck are not
    // reached through this table. A new column rule has no effect here until it is listed.
    static const QHash<QString, Page1Rules> rules{
        {QStringLiteral("kod_ban4"), {.check = flagCodeCheck}},
        {QStringLiteral("typ_statku"), {.check = typeCodeCheck}},
        {QStringLiteral("nosnosc"), {.check = deadweightCheck}},
        {QStringLiteral("poj_brutto"), {.check = grossCheck}},
        {QStringLiteral("poj_netto"), {.check = netCheck}},
        {QStringLiteral("kod_ban2"), {.check = countryCodeCheck}},
        {QStringLiteral("kierunek"), {.check = directionCheck}},
        {QStringLiteral("liczba_lad"), {.check = cargoCountCheck}},
        {QStringLiteral("liczba_bal"), {.check = ballastCountCheck}},
        {QStringLiteral("dzien"), {.entered = dayEntry}},
        {QStringLiteral("mc"), {.entered = monthEntry, .check = monthCheck}},
    };
    return rules.value(column.toString());
}

} // namespace kalvestra::report

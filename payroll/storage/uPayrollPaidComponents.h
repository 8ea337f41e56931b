#pragma once
// The pay state of records paid on payroll items as components of their own
// kind (bonus grants, jubilee awards): how much of each is on which list, and
// whether that list is approved. Internal to payroll storage.

#include "core/uDbRow.h"
#include "domain/uPayrollItem.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// The components of the kind on the company's lists, as rows of id_zrodla,
// kwota, numer, stan, data_wyplaty and id_listy, with the parameters :rodzaj
// and :id_firma. The
// components are scanned once for the kind, a small part of them, and only
// those seek their item and list: from the company's lists every item of
// every year sought its components.
inline QString CompanyPaidComponentsSelect()
{
    return QStringLiteral("SELECT s.id_zrodla, s.kwota, l.numer, l.stan, l.data_wyplaty, l.id AS id_listy FROM "
                          "lista_plac_skladnik s CROSS JOIN "
                          "lista_plac_pozycja p CROSS JOIN lista_plac l WHERE p.id = s.id_lista_plac_pozycja AND l.id = "
                          "p.id_lista_plac AND s.rodzaj = :rodzaj AND l.id_firma = :id_firma");
}

// Adds each row's component to the record it names (by id, not a walk over
// the records for every row): TRecord has Id, PaidAmount, PayrollNumber and
// Approved. A record paid on several lists (a part, then the rest) shows the
// list of its latest payment, by payment date and then the later list, so
// that the rows' order (which no statement fixes) never decides it.
template <typename TRecord>
void AddPaidComponents(TDbRow& row, QList<TRecord>& records)
{
    QMultiHash<qint32, qsizetype> recordAt;
    for (qsizetype i = 0; i < records.size(); ++i)
        recordAt.insert(records[i].Id, i);
    struct TShown {
        QDate PaidOn;
        qint32 ListId = 0;
    };
    QHash<qsizetype, TShown> shown;
    const int approved = TPayrollStatusHelper::Code(prsApproved);
    while (row.Next()) {
        const auto [from, to] = recordAt.equal_range(row.Int(u"id_zrodla"));
        if (from == to)
            continue;
        const QDate paidOn = row.Date(u"data_wyplaty");
        const qint32 listId = row.Int(u"id_listy");
        for (auto at = from; at != to; ++at) {
            TRecord& r = records[*at];
            r.PaidAmount += row.Money(u"kwota");
            const auto seen = shown.constFind(*at);
            if (seen != shown.constEnd() &&
                (seen->PaidOn > paidOn || (seen->PaidOn == paidOn && seen->ListId > listId)))
                continue;
            shown.insert(*at, {paidOn, listId});
            r.PayrollNumber = row.Text(u"numer");
            r.Approved = row.Int(u"stan") == approved;
        }
    }
}

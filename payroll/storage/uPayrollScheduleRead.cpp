// The planned days of a person's schedule, as absence pay reads them to give
// each absence day the hours it would have had.
#include "payroll/storage/uPayrollRepository.h"

#include "core/uDataModule.h"

// Both ends of the range are included and the rows come in date order. A date without a row is
// missing from the list rather than returned as a free day, so a caller must tell "nothing
// planned" from a stored free day by looking for the date itself.
TScheduleDays TPayrollRepository::GetSchedule(qint32 personId, const QDate& from, const QDate& to)
{
    TScheduleDays list;
    TDbRow r = FConnection->Select(
        QStringLiteral("SELECT id, id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, minuty, uwagi, utworzyl, "
                       "data_utworzenia, zmienil, data_modyfikacji FROM harmonogram_dzien WHERE id_umowa_wykonawca = "
                       ":id AND data >= :od AND data <= :do ORDER BY data"),
        {{QStringLiteral("id"), personId}, {QStringLiteral("od"), from}, {QStringLiteral("do"), to}});
    while (r.Next()) {
        TScheduleDay d;
        d.Id = r.Int(u"id");
        d.CompanyId = r.Int(u"id_firma");
        d.PersonId = r.Int(u"id_umowa_wykonawca");
        d.Date = r.Date(u"data");
        // The column holds a numeric code, so it goes through the helper instead of being assigned
        // as the enum's own value.
        d.Kind = TScheduleDayKindHelper::FromCode(r.Int(u"rodzaj"));
        d.StartMinute = r.Int(u"poczatek");
        d.Minutes = r.Int(u"minuty");
        d.Notes = r.Text(u"uwagi");
        d.CreatedBy = r.Text(u"utworzyl");
        d.CreatedAt = r.DateTime(u"data_utworzenia");
        d.ModifiedBy = r.Text(u"zmienil");
        d.ModifiedAt = r.DateTime(u"data_modyfikacji");
        list.append(d);
    }
    return list;
}

#include "users/uCompanyRightGrant.h"

#include "core/uCompany.h"
#include "core/uDataModule.h"
#include "core/uProgramParameters.h"
#include "users/uUser.h"

#include <QStringList>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

// The users to receive the right: active, not administrators, with the edit
// right of some other function of their own or of a role they hold (in the
// whole program or in a company), and without both view and edit of company
// data already.
const QString CandidatesSql = QStringLiteral(
    "SELECT u.id, u.login, u.imie_nazwisko FROM uzytkownik u WHERE u.aktywny = 1 AND u.administrator = 0 AND ("
    "EXISTS (SELECT 1 FROM uzytkownik_uprawnienie p WHERE p.id_uzytkownik = u.id AND p.edycja = 1 AND "
    "p.kod_funkcji <> :kod) OR "
    "EXISTS (SELECT 1 FROM uzytkownik_rola r JOIN rola o ON o.id = r.id_rola JOIN rola_uprawnienie p ON "
    "p.id_rola = r.id_rola WHERE r.id_uzytkownik = u.id AND o.aktywny = 1 AND p.edycja = 1 AND p.kod_funkcji <> :kod2) OR "
    "EXISTS (SELECT 1 FROM uzytkownik_rola_firma r JOIN rola o ON o.id = r.id_rola JOIN rola_uprawnienie p ON "
    "p.id_rola = r.id_rola WHERE r.id_uzytkownik = u.id AND o.aktywny = 1 AND p.edycja = 1 AND p.kod_funkcji <> :kod3)) "
    "AND NOT EXISTS (SELECT 1 FROM uzytkownik_uprawnienie c WHERE c.id_uzytkownik = u.id AND c.kod_funkcji = :kod4 AND "
    "c.podglad = 1 AND c.edycja = 1) ORDER BY u.login");

// The parameter's value holds at most this much; a longer list names the
// first users and counts the others.
constexpr int NoticeLimit = 3500;

QString NoticeText(const QStringList& users)
{
    QStringList named;
    int length = 0;
    for (const QString& u : users) {
        if (length + u.size() > NoticeLimit)
            break;
        named << QStringLiteral("- ") + u;
        length += int(u.size()) + 3;
    }
    if (named.size() < users.size())
        named << QStringLiteral("- oraz %1 innych").arg(users.size() - named.size());
    return QStringLiteral("Po aktualizacji programu zmiana danych firm wymaga uprawnienia „%1”. Użytkownicy, którzy "
                          "mogli zmieniać dane w programie, otrzymali je w zakresie podglądu i zmiany danych swoich "
                          "firm (dodawanie firm pozostaje dla administratorów):\n%2\n\nUprawnienie można odebrać w "
                          "oknie „Użytkownicy” (zakładka „Uprawnienia”).")
        .arg(QString::fromUtf16(CompanyDataFunctionCaption), named.join(u'\n'));
}

}  // namespace

void GrantCompanyDataRightOnUpdate(TdmDatabase& db)
{
    const QString code = QString::fromUtf16(CompanyDataFunctionCode);
    struct TCandidate {
        qint32 Id;
        QString Name;
    };
    QList<TCandidate> candidates;
    {
        TDbRow row = db.Select(CandidatesSql, {{P(u"kod"), code}, {P(u"kod2"), code}, {P(u"kod3"), code}, {P(u"kod4"), code}});
        while (row.Next()) {
            const QString login = row.Text(u"login").trimmed();
            const QString name = row.Text(u"imie_nazwisko").simplified();
            candidates.append({row.Int(u"id"), name.isEmpty() ? login : QStringLiteral("%1 (%2)").arg(name, login)});
        }
        row.Finish();
    }
    QStringList granted;
    for (const TCandidate& c : candidates) {
        const TSqlParams key{{P(u"id"), c.Id}, {P(u"kod"), code}};
        // A row of the right without view or edit gets both; adding stays as it was.
        if (db.ExecSQL(QStringLiteral("UPDATE uzytkownik_uprawnienie SET podglad = 1, edycja = 1 WHERE id_uzytkownik = "
                                      ":id AND kod_funkcji = :kod"),
                       key) == 0)
            db.ExecSQL(QStringLiteral("INSERT INTO uzytkownik_uprawnienie (id_uzytkownik, kod_funkcji, podglad, dodawanie, "
                                      "edycja, kasowanie, wydruk) VALUES (:id, :kod, 1, 0, 1, 0, 0)"),
                       key);
        // A user window open meanwhile saves over the grant only after a question.
        db.ExecSQL(QStringLiteral("UPDATE uzytkownik SET wersja = wersja + 1 WHERE id = :id"), {{P(u"id"), c.Id}});
        granted << c.Name;
    }
    if (granted.isEmpty() || !TableExists(db, QStringLiteral("parametr_programu")))
        return;
    TProgramParameters(&db).SetString(QString::fromUtf16(CompanyRightNoticeParameter), NoticeText(granted));
}

QString TakeCompanyRightNotice(TdmDatabase& db, const TUser& user)
{
    if (!user.IsAdmin)
        return {};
    const QString name = QString::fromUtf16(CompanyRightNoticeParameter);
    QString notice;
    db.RunInTransaction([&] {
        TProgramParameters parameters(&db);
        notice = parameters.GetString(name);
        if (notice.isEmpty())
            return;
        // Two administrators signing in at once: the one whose delete took
        // the row tells it.
        if (db.ExecSQL(QStringLiteral("DELETE FROM parametr_programu WHERE nazwa = :nazwa"), {{P(u"nazwa"), name}}) == 0)
            notice.clear();
    });
    return notice;
}

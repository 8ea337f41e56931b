// The schema step of the transfers module.

#include "transfers/uTransferRepository.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uSqlDialect.h"

namespace {

// Creates the tables of the transfers module and later adds the row version to the transfers.
// RegisterTransferSchemaSteps hands both functions to the migrator as steps 1 and 2 of one module.
// Column types come from the dialect, so one set of statements serves SQL Server and SQLite. The
// tables are made in the order of their foreign keys: accounts and formats, then exports, then
// transfers, which refer to accounts and exports.
void CreateTransferTables(TdmDatabase& db)
{
    // Stands before the first statement, so another kind of database is refused with none of the
    // tables created.
    if (db.Kind() != TDbKind::SQLite && db.Kind() != TDbKind::SqlServer)
        throw ETransferError(QStringLiteral("Przelewy są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).")
                                 .arg(db.ProviderName()));
    const TSqlDialect& d = db.Dialect();
    const QString key = SqlIdentityColumn(d);
    const QString integer = SqlIntType(d);
    const QString small = SqlSmallIntType(d);
    const QString text = SqlTextType(d);
    const QString time = SqlDateTimeType(d);
    const QString money = QStringLiteral("DECIMAL(18,2)");
    auto str = [&d](int n) { return SqlStringType(d, n); };

    // One argument fills every place that bears its number, so %6 types both flags. The unique
    // pair stops a company from holding one number twice, while two companies may each have it.
    db.ExecSQL(QStringLiteral("CREATE TABLE firma_rachunek (id %1, id_firma %2 NOT NULL, nazwa %3 NULL, "
                              "numer %4 NOT NULL, waluta %5 NOT NULL, domyslny %6 NOT NULL, aktywny %6 NOT NULL, "
                              "CONSTRAINT fk_firma_rachunek_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                              "CONSTRAINT uq_firma_rachunek_numer UNIQUE (id_firma, numer))")
                   .arg(key, integer, str(100), str(26), str(3), small));
    // The unique name backs up SaveFormat, whose own check is a separate read: two workstations
    // could both pass it before either writes.
    db.ExecSQL(QStringLiteral("CREATE TABLE przelew_format (id %1, nazwa %2 NOT NULL, opis %3 NULL, "
                              "kodowanie %4 NOT NULL, koniec_linii %4 NOT NULL, rozszerzenie %5 NOT NULL, "
                              "naglowek %6 NULL, pozycja %6 NOT NULL, stopka %6 NULL, wbudowany %4 NOT NULL, "
                              "aktywny %4 NOT NULL, data_modyfikacji %7 NULL, "
                              "CONSTRAINT uq_przelew_format_nazwa UNIQUE (nazwa))")
                   .arg(key, str(100), str(500), small, str(10), text, time));
    // The format id may be NULL while the count, total and time are required. The table needs
    // przelew_format to exist and has to exist before przelew.
    db.ExecSQL(QStringLiteral("CREATE TABLE przelew_eksport (id %1, id_firma %2 NOT NULL, id_przelew_format %2 NULL, "
                              "nazwa_formatu %3 NULL, nazwa_pliku %4 NULL, liczba %2 NOT NULL, suma %5 NOT NULL, "
                              "data_eksportu %6 NOT NULL, uzytkownik %3 NULL, "
                              "CONSTRAINT fk_przelew_eksport_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                              "CONSTRAINT fk_przelew_eksport_format FOREIGN KEY (id_przelew_format) "
                              "REFERENCES przelew_format (id))")
                   .arg(key, integer, str(100), str(260), money, time));
    // The first arg call takes nine texts and fills %1 to %9, the second fills %10 to %18: tytul
    // at %10 gets 140 characters, uwagi at %18 gets 500. A type added in the middle shifts every
    // later number. The CHECK constraints hold three kinds and four states, so a further one needs
    // a schema step that changes them.
    db.ExecSQL(
        QStringLiteral(
            "CREATE TABLE przelew (id %1, id_firma %2 NOT NULL, rodzaj %3 NOT NULL, stan %3 NOT NULL, "
            "id_firma_rachunek %2 NULL, rachunek_zleceniodawcy %4 NULL, odbiorca_nazwa %5 NOT NULL, "
            "odbiorca_adres1 %6 NULL, odbiorca_adres2 %6 NULL, odbiorca_rachunek %4 NOT NULL, odbiorca_nip %7 NULL, "
            "id_kontrahent %2 NULL, kwota %8 NOT NULL, waluta %9 NOT NULL, tytul %10 NULL, data_realizacji %11 NOT NULL, "
            "numer_faktury %6 NULL, kwota_vat %8 NULL, typ_identyfikatora %12 NULL, identyfikator %13 NULL, "
            "okres %14 NULL, symbol_formularza %14 NULL, identyfikacja_zobowiazania %15 NULL, "
            "status_bialej_listy %3 NOT NULL, data_bialej_listy %11 NULL, dowod_bialej_listy %16 NULL, "
            "id_przelew_eksport %2 NULL, utworzyl %17 NULL, data_utworzenia %11 NOT NULL, data_modyfikacji %11 NULL, "
            "uwagi %18 NULL, "
            "CONSTRAINT fk_przelew_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
            "CONSTRAINT ck_przelew_rodzaj CHECK (rodzaj BETWEEN 1 AND 3), "
            "CONSTRAINT ck_przelew_stan CHECK (stan BETWEEN 1 AND 4), "
            "CONSTRAINT fk_przelew_firma_rachunek FOREIGN KEY (id_firma_rachunek) REFERENCES firma_rachunek (id), "
            "CONSTRAINT fk_przelew_eksport FOREIGN KEY (id_przelew_eksport) REFERENCES przelew_eksport (id))")
            .arg(key, integer, small, str(26), str(70), str(35), str(10), money, str(3))
            .arg(str(140), time, str(1), str(14), str(7), str(21), str(50), str(100), str(500)));
    // The company comes first because transfers are read for one company, then narrowed by date.
    db.ExecSQL(QStringLiteral("CREATE INDEX ix_przelew_firma_data ON przelew (id_firma, data_realizacji)"));
}

// Two workstations may change one transfer: the version the editor read
// is compared on update.
void AddTransferVersion(TdmDatabase& db)
{
    // SQL Server's ALTER TABLE ADD does not accept the word COLUMN; SQLite does. The default gives
    // existing rows version 1, without which a NOT NULL column could not be added to a filled
    // table. It also keeps them clear of 0, which SetTransferStatus takes as "do not compare
    // versions".
    db.ExecSQL(QStringLiteral("ALTER TABLE przelew ADD %1wersja %2 DEFAULT 1 NOT NULL")
                   .arg(db.Kind() == TDbKind::SqlServer ? QString() : QStringLiteral("COLUMN "), SqlIntType(db.Dialect())));
}

}  // namespace

void RegisterTransferSchemaSteps(TDbMigrator& migrator)
{
    // The numbers carry the order: step 2 alters the table that step 1 creates.
    migrator.AddProc(QStringLiteral("Przelewy"), 1, QStringLiteral("Przelewy - rachunki firmy, formaty, przelewy"),
                     CreateTransferTables);
    migrator.AddProc(QStringLiteral("Przelewy"), 2, QStringLiteral("Wersja wiersza przelewu"), AddTransferVersion);
}

// The registrations owed to ZUS, derived from contracts, statements and
// filings: which events arise, when they are due and how they are ordered.

#include "ZusFixture.h"

#include "declarations/uPayerDeclarations.h"
#include "declarations/uZusRegistrations.h"

#include <gtest/gtest.h>

using namespace ZusTest;

namespace {

// Gives every date the same minimum wage, so moving a contract in a test cannot bring in another
// rate. The date asked for is copied into the answer.
class TRates : public IContractRatesProvider {
public:
    TContractRates RatesOn(const QDate& date) override
    {
        TContractRates r;
        r.Date = date;
        r.MinimumWage = M("4666");
        return r;
    }
};

// Concluded on its first day; a null end date makes the contract open-ended. The status keeps its
// default, so a test wanting another one sets it on the returned copy.
TCivilContract Mandate(qint32 id, qint32 personId, const QDate& start, const QDate& end,
                       TContractKind kind = TContractKind::ckMandate)
{
    TCivilContract c;
    c.Id = id;
    c.CompanyId = 1;
    c.PersonId = personId;
    c.Kind = kind;
    c.Number = QStringLiteral("U/%1").arg(id);
    c.ConclusionDate = start;
    c.StartDate = start;
    c.EndDate = end;
    c.Amount = M("3000");
    return c;
}

// Every contract gets the same occupation code, so two in a row differ only in number and dates
// unless a test changes the code.
TEmploymentContract Employment(qint32 id, qint32 personId, const QDate& start, const QDate& end)
{
    TEmploymentContract c;
    c.Id = id;
    c.CompanyId = 1;
    c.PersonId = personId;
    c.Number = QStringLiteral("UP/%1").arg(id);
    c.StartDate = start;
    c.EndDate = end;
    c.OccupationCode = QStringLiteral("331403");
    return c;
}

// Holds three persons with ids 1 to 3 and the rates, but no contracts, statements or filings; each
// test adds its own.
TZusMemorySource Source()
{
    TZusMemorySource s;
    s.CompanyRecord = NaturalPersonCompany();
    s.PersonList = {Person(1, "Kowalska", "Anna", "92020256781"), Person(2, "Zieliński", "Piotr", "77030345676"),
                    Person(3, "Bąk", "Tomasz", "75121299019")};
    s.ContractRates = std::make_shared<TRates>();
    return s;
}

// One line per event, in list order, so a comparison checks the sorting too. A registration
// without an insurance code leaves a trailing space, which the expected RUD lines must keep.
QStringList Events(const TPayerRegistrations& list)
{
    QStringList out;
    for (const TPayerRegistration& r : list)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(r.Person.Id)
                   .arg(TZusRegistrationKindHelper::Caption(r.Kind), r.EventDate.toString(Qt::ISODate),
                        r.DueDate.toString(Qt::ISODate), r.InsuranceCode);
    return out;
}

// A registration is due seven days after the start: 1 March gives 8 March. A deregistration is
// dated the day after the last day, but its seven days run from the last day itself: an end on 20
// March gives an event on the 21st, due on the 27th.
TEST(ZusRegistrations, MandateEventsAndTheirDueDates)
{
    TZusMemorySource s = Source();
    TCivilContract running = Mandate(1, 3, QDate(2025, 3, 1), QDate(2025, 3, 20));
    TCivilContract cancelled = Mandate(2, 3, QDate(2025, 4, 1), QDate());
    // Cancelled although marked as registered: no event of this contract may show up in either
    // list.
    cancelled.Status = TContractStatus::cstCancelled;
    cancelled.ZusRegisteredOn = QDate(2025, 4, 2);
    s.Civil = {running, cancelled, Mandate(3, 1, QDate(2025, 3, 3), QDate(), TContractKind::ckSpecificWork)};
    // On the 20th the contract is still running: no deregistration yet.
    EXPECT_EQ(Events(TPayerDeclarations::Registrations(s, 1, QDate(2025, 3, 20))),
              (QStringList{QStringLiteral("3 ZUS ZUA 2025-03-01 2025-03-08 041100"),
                           QStringLiteral("1 ZUS RUD 2025-03-03 2025-03-10 ")}));
    // One day later the deregistration appears. It stands before person 1's earlier RUD of 3
    // March, so a person's events stay together and the list is not sorted by date alone.
    EXPECT_EQ(Events(TPayerDeclarations::Registrations(s, 1, QDate(2025, 3, 21))),
              (QStringList{QStringLiteral("3 ZUS ZUA 2025-03-01 2025-03-08 041100"),
                           QStringLiteral("3 ZUS ZWUA 2025-03-21 2025-03-27 041100"),
                           QStringLiteral("1 ZUS RUD 2025-03-03 2025-03-10 ")}));
}

// Both civil contracts start on 3 March, while the person is employed until 31 March, so neither a
// ZUA nor a RUD is expected for that day.
TEST(ZusRegistrations, WorkForOwnEmployerIsPartOfTheEmployment)
{
    TZusMemorySource s = Source();
    s.Employment = {Employment(1, 1, QDate(2025, 1, 1), QDate(2025, 3, 31))};
    s.Civil = {Mandate(1, 1, QDate(2025, 3, 3), QDate(2025, 4, 30)),
               Mandate(2, 1, QDate(2025, 3, 3), QDate(), TContractKind::ckSpecificWork)};
    const QStringList events = Events(TPayerDeclarations::Registrations(s, 1, QDate(2025, 6, 1)));
    EXPECT_EQ(events, (QStringList{QStringLiteral("1 ZUS ZUA 2025-01-01 2025-01-08 011000"),
                                   QStringLiteral("1 ZUS ZWUA 2025-04-01 2025-04-07 011000"),
                                   QStringLiteral("1 ZUS ZWUA 2025-05-01 2025-05-07 041100")}));
}

// The second contract starts the day after the first ends, so the two give a single registration
// that names both numbers.
TEST(ZusRegistrations, ConsecutiveContractsAreOnePeriod)
{
    TZusMemorySource s = Source();
    s.Employment = {Employment(1, 2, QDate(2025, 1, 1), QDate(2025, 3, 31)), Employment(2, 2, QDate(2025, 4, 1), QDate())};
    TPayerRegistrations list = TPayerDeclarations::Registrations(s, 1, QDate(2025, 6, 1));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().ContractNumber, QStringLiteral("UP/1, UP/2"));
    // One day without a contract, 1 April, is enough to split the period: the first is
    // deregistered on that day and the second registered from the 2nd.
    s.Employment[1].StartDate = QDate(2025, 4, 2);
    EXPECT_EQ(Events(TPayerDeclarations::Registrations(s, 1, QDate(2025, 6, 1))),
              (QStringList{QStringLiteral("2 ZUS ZUA 2025-01-01 2025-01-08 011000"),
                           QStringLiteral("2 ZUS ZWUA 2025-04-01 2025-04-07 011000"),
                           QStringLiteral("2 ZUS ZUA 2025-04-02 2025-04-09 011000")}));
}

// The disability degree valid from 1 June turns code 011000 into 011002. Both events fall on that
// day, so their order cannot come from the date: the old code has to be closed before the new one
// opens.
TEST(ZusRegistrations, TitleChangeDeregistersBeforeRegisteringAndFilingsMatchByCode)
{
    TZusMemorySource s = Source();
    s.Employment = {Employment(1, 2, QDate(2025, 1, 1), QDate())};
    TPersonStatement before;
    before.ValidFrom = QDate(2025, 1, 1);
    TPersonStatement after = before;
    after.ValidFrom = QDate(2025, 6, 1);
    after.Disability = TDisabilityDegree::ddModerate;
    s.StatementsOf[2] = {before, after};
    // Matches the January ZUA in person, kind, event date and code. The June ZUA has another date
    // and code, so it stays unfiled along with the ZWUA.
    TZusFiling filed{2, TZusRegistrationKind::crkZua, QDate(2025, 1, 1), QStringLiteral("011000"), QDate(2025, 1, 3), {}};
    s.FilingList = {filed};
    const TPayerRegistrations list = TPayerDeclarations::Registrations(s, 1, QDate(2025, 7, 1));
    EXPECT_EQ(Events(list), (QStringList{QStringLiteral("2 ZUS ZUA 2025-01-01 2025-01-08 011000"),
                                         QStringLiteral("2 ZUS ZWUA 2025-06-01 2025-06-08 011000"),
                                         QStringLiteral("2 ZUS ZUA 2025-06-01 2025-06-08 011002")}));
    EXPECT_EQ(list[0].FiledOn, QDate(2025, 1, 3));
    EXPECT_TRUE(list[1].FiledOn.isNull());
    EXPECT_EQ(list[1].ReasonCode, QStringLiteral("600"));
    EXPECT_EQ(TPayerRegistrationArrayHelper::Unfiled(list).size(), 2);
    // The ZWUA is due on 8 June, so the 9th is the first day after its term.
    EXPECT_TRUE(TPayerRegistrationHelper::IsOverdue(list[1], QDate(2025, 6, 9)));
}

// The contracts follow each other without a gap, so the insurance goes on: the new code gives a
// change of data that keeps 1 January as the insured-from date, with no deregistration.
TEST(ZusRegistrations, NewOccupationInALaterContractIsADataChange)
{
    TZusMemorySource s = Source();
    TEmploymentContract second = Employment(2, 2, QDate(2025, 4, 1), QDate());
    second.OccupationCode = QStringLiteral("241103");
    s.Employment = {Employment(1, 2, QDate(2025, 1, 1), QDate(2025, 3, 31)), second};
    const TPayerRegistrations list = TPayerDeclarations::Registrations(s, 1, QDate(2025, 6, 1));
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[1].DataChange);
    EXPECT_EQ(list[1].OccupationCode, QStringLiteral("241103"));
    EXPECT_EQ(list[1].InsuredFrom, QDate(2025, 1, 1));
    EXPECT_EQ(TPayerRegistrationHelper::ReasonCaption(list[1]),
              QStringLiteral("zmiana kodu zawodu (zgłoszenie zmiany danych)"));
}

// The source has no contracts at all here, and the call still throws: the rates provider is
// required even when there is nothing to price.
TEST(ZusRegistrations, WithoutRatesNothingIsRead)
{
    TZusMemorySource s = Source();
    s.ContractRates.reset();
    EXPECT_THROW(TPayerDeclarations::Registrations(s, 1, QDate(2025, 6, 1)), ECivilContractError);
}

}  // namespace

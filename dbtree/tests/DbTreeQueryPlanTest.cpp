#include "dbtree/DbTree.AgentDef.h"
#include "dbtree/tests/DbTreeTestSupport.h"
#include "uicore/mvc/MVC.Tree.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>

namespace {

sqlite3 *Handle()
{
    const QVariant handle = GetDataBuild().Connection().Database().driver()->handle();
    return *static_cast<sqlite3 *const *>(handle.data());
}

// The distinct statements SQLite runs while the trace lives, as written (parameters unbound).
class TStatementTrace
{
public:
    TStatementTrace() { sqlite3_trace_v2(Handle(), SQLITE_TRACE_STMT, &Traced, this); }
    ~TStatementTrace() { sqlite3_trace_v2(Handle(), 0, nullptr, nullptr); }
    QStringList Statements;

private:
    static int Traced(unsigned, void *context, void *statement, void *)
    {
        auto *self = static_cast<TStatementTrace *>(context);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        if (!self->Statements.contains(sql))
            self->Statements << sql;
        return 0;
    }
};

// The steps of the statement's query plan.
QStringList Plan(const QString &sql)
{
    QStringList steps;
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = "EXPLAIN QUERY PLAN " + sql.toUtf8();
    if (sqlite3_prepare_v2(Handle(), text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(Handle()) << ": " << text.constData();
        return steps;
    }
    while (sqlite3_step(statement) == SQLITE_ROW)
        steps << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3)));
    sqlite3_finalize(statement);
    return steps;
}

} // namespace

class DbTreeQueryPlanTest : public DbTreeTest
{
protected:
    void SetUp() override
    {
        DbTreeTest::SetUp();
        ASSERT_TRUE(MakeDataBase(false));
        Load(std::make_unique<TTreeAgentDef>(*Main));
    }
};

// Expanding a customer reads its projects, and the idle step asks each project whether it has children:
// every statement finds its rows through a key or an index, so the time does not grow with the tables.
TEST_F(DbTreeQueryPlanTest, ExpandingACustomerReadsNoWholeTable)
{
    TNodes &nodes = *Agent->Nodes();
    TNode *customer = Find(QStringLiteral("Customer"), QStringLiteral("Kunde"));
    ASSERT_NE(customer, nullptr);
    while (!nodes.IdleHandler()) {
    }
    TStatementTrace trace;
    customer->Expanding();
    while (!nodes.IdleHandler()) {
    }
    ASSERT_EQ(customer->Children()->Count(), 1);
    ASSERT_FALSE(trace.Statements.isEmpty());
    // The naming reads the trades of all projects once into its cache and finds each project there; that
    // read is made once per connection, not per expand.
    const QString tradeCache = QStringLiteral("SELECT \"Id\", \"Trade\" FROM \"Project\"");
    QStringList scans;
    for (const QString &sql : trace.Statements) {
        if (sql == tradeCache)
            continue;
        const QStringList plan = Plan(sql);
        // A table read from end to end, by itself or along an index it cannot search.
        const bool scan = std::any_of(plan.begin(), plan.end(), [](const QString &step) {
            return step.startsWith(QLatin1String("SCAN ")) && step != QLatin1String("SCAN CONSTANT ROW");
        });
        if (scan)
            scans << sql + QStringLiteral("\n    ") + plan.join(QStringLiteral("\n    "));
    }
    EXPECT_EQ(scans.join(u'\n').toStdString(), "");
}
